// An owner window that records the WM_NOTIFY records it receives, and a fixture that makes
// custom edits in it and types into them as the user would.
#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "controls/gedit.h"
#include "platform/messages.h"

namespace edittest {

struct Note {
    UINT id;
    UINT code;
    UINT keyFlags;
    int data;
    const CTRLNOTIFY* address;
};

class Owner : public CWidgetWnd {
public:
    std::vector<Note> notes;
    BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* r) override {
        const auto* n = reinterpret_cast<const CTRLNOTIFY*>(l);
        notes.push_back({static_cast<UINT>(w), n->hdr.code, n->keyFlags, n->data, n});
        return CWidgetWnd::OnNotify(w, l, r);
    }
};

class GEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(owner.Create("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 400, 200}, nullptr, 0));
        owner.GetSafeWidget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(owner.GetSafeWidget()));
    }
    void TearDown() override { owner.DestroyWindow(); }

    std::unique_ptr<CGEdit> MakeEdit(DWORD mode, UINT id = 40) {
        auto edit = std::make_unique<CGEdit>("", WS_VISIBLE | WS_BORDER, RECT{10, 10, 200, 30}, &owner, id, mode);
        EXPECT_NE(edit->GetSafeHwnd(), nullptr);
        return edit;
    }

    // Types keys into the edit as the user would: '\b' is Backspace, '\x01' selects the whole text,
    // '\x02' puts the caret at the start.
    static void Type(CGEdit& edit, const std::string& keys) {
        QWidget* w = edit.GetSafeWidget();
        for (char c : keys) {
            if (c == '\b') QTest::keyClick(w, Qt::Key_Backspace);
            else if (c == '\x01') edit.SetSel(0, -1);
            else if (c == '\x02') edit.SetSel(0, 0);
            else QTest::keyClicks(w, QString(QChar(c)));
        }
        platform::PumpMessages();
    }

    Owner owner;
};

}  // namespace edittest
