// The layer's hooks: a test says which file, folder, colour or menu item is chosen, receives the
// clipboard's text, the sounds and the pages of a print preview.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/clipboard.h"
#include "platform/commondlg.h"
#include "platform/dc.h"
#include "platform/globalmem.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/printpreview.h"
#include "platform/sound.h"
#include "platform/widgetwnd.h"
#include "tests/common/pump_until.h"
#include "tests/common/temp_home.h"

namespace {

TEST(FileDialogs, AHookChoosesTheFileAndTheExtensionFollowsTheFilter) {
    platform::FileDialogRequest seen;
    // The filter index counts from 1, so 2 is the CSV filter. The hook reads this variable by
    // reference, so assigning to it later steers the next dialog.
    platform::FileDialogAnswer answer{true, "/tmp/out/OSDataExport", 2};
    platform::SetFileDialogHook([&](const platform::FileDialogRequest& r) {
        seen = r;
        return answer;
    });
    CFileDialog save(FALSE, ".csv.txt", "OSDataExport", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                     "Text Files (*.txt)|*.txt|Comma Separated Files (*.csv)|*.csv||");
    save.m_ofn.lpstrTitle = "Save As";
    ASSERT_EQ(IDOK, save.DoModal());
    EXPECT_FALSE(seen.open);
    EXPECT_EQ("OSDataExport", seen.fileName);
    EXPECT_EQ(".csv.txt", seen.defExt);
    EXPECT_EQ("Save As", seen.title);
    // The three flags reach the hook unchanged: 0x2 + 0x4 + 0x800 = 0x806.
    EXPECT_EQ(0x806u, seen.flags);
    EXPECT_EQ("/tmp/out/OSDataExport.csv", save.GetPathName());  // the chosen filter's extension
    EXPECT_EQ("OSDataExport.csv", save.GetFileName());
    EXPECT_EQ("OSDataExport", save.GetFileTitle());
    EXPECT_EQ("csv", save.GetFileExt());
    EXPECT_EQ("/tmp/out", save.GetFolderPath());

    // A filter that names no extension leaves the default one; a typed extension stays.
    CFileDialog all(FALSE, ".csv.txt", nullptr, 0, "All Files (*.*)|*.*||");
    // With *.* there is no extension to take from the filter, so report becomes report.csv.txt,
    // the whole default with both its dots.
    answer = {true, "/tmp/out/report", 1};
    ASSERT_EQ(IDOK, all.DoModal());
    EXPECT_EQ("/tmp/out/report.csv.txt", all.GetPathName());
    answer = {true, "/tmp/out/report.dat", 1};
    ASSERT_EQ(IDOK, all.DoModal());
    EXPECT_EQ("/tmp/out/report.dat", all.GetPathName());
    // Opening a file takes the name as it is; cancelling chooses nothing.
    CFileDialog open(TRUE, "txt", nullptr, OFN_FILEMUSTEXIST, "Text Files (*.txt)|*.txt||");
    answer = {true, "/tmp/in/orders", 1};
    ASSERT_EQ(IDOK, open.DoModal());
    EXPECT_TRUE(seen.open);
    EXPECT_EQ("/tmp/in/orders", open.GetPathName());
    answer = {false, "", 1};
    EXPECT_EQ(IDCANCEL, open.DoModal());
    // The hook outlives the test unless it is taken out, and its lambda refers to locals that are
    // about to go.
    platform::SetFileDialogHook(nullptr);

    // Titles and patterns alternate between single bars, and the double bar ends the list without
    // adding an empty pair.
    const auto pairs = platform::ParseFileFilter("Text Files (*.txt)|*.txt|Comma Separated Files (*.csv)|*.csv||");
    ASSERT_EQ(2u, pairs.size());
    EXPECT_EQ("Comma Separated Files (*.csv)", pairs[1].first);
    EXPECT_EQ("*.csv", pairs[1].second);
}

// Without a hook the dialog opens in the folder asked for, named as the terminal names folders: a
// drive path is in the data folder, and a local folder may end in the "\\" its callers append.
TEST(FileDialogs, WithoutAHookTheDialogOpensInTheFolderAskedFor) {
    TempHome home;
    const std::filesystem::path drive = platform::DataFolder() / "C" / "ZortCOData-KWL" / "CO";
    const std::filesystem::path local = home.path() / "lists";
    std::filesystem::create_directories(drive);
    std::filesystem::create_directories(local);
    const struct {
        std::string asked;
        std::filesystem::path shown;
    } cases[] = {
        {"C:\\ZortCOData-KWL\\CO\\", drive},
        {"C:\\ZortCOData-KWL\\CO", drive},
        {local.string() + "\\", local},
    };
    for (const auto& c : cases) {
        QString shown;
        QTimer poll;
        // DoModal does not return until the dialog closes, so the timer must be running before the
        // call. It ticks inside the dialog's own loop, and ticks that come before a file dialog is
        // active do nothing.
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                shown = d->directory().absolutePath();
                // The folder is read before the dialog is rejected, and the reject is what lets
                // DoModal return IDCANCEL.
                d->reject();
            }
        });
        poll.start();
        CFileDialog dialog(TRUE, "txt", nullptr, 0, "Text Files (*.txt)|*.txt||");
        dialog.m_ofn.lpstrInitialDir = c.asked;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(shown.toStdString(), c.shown.string()) << c.asked;
    }
}

TEST(FolderAndColourDialogs, HooksChooseTheFolderAndTheColour) {
    std::string asked;
    platform::SetFolderDialogHook([&](const std::string& title, const std::string&) {
        asked = title;
        return platform::FolderDialogAnswer{true, "/tmp/backup"};
    });
    // The string goes in as the starting folder and comes out as the chosen one.
    std::string folder = "/tmp";
    EXPECT_TRUE(BrowseForFolder(nullptr, "Select Folder", folder));
    EXPECT_EQ("/tmp/backup", folder);
    EXPECT_EQ("Select Folder", asked);
    // An answer left at its defaults counts as cancelled.
    platform::SetFolderDialogHook([](const std::string&, const std::string&) { return platform::FolderDialogAnswer{}; });
    EXPECT_FALSE(BrowseForFolder(nullptr, "Select Folder", folder));
    EXPECT_EQ("/tmp/backup", folder);  // unchanged when cancelled
    platform::SetFolderDialogHook(nullptr);

    COLORREF initial = 0;
    platform::SetColorDialogHook([&](COLORREF start, DWORD) {
        initial = start;
        return platform::ColorDialogAnswer{true, RGB(10, 20, 30)};
    });
    CColorDialog dlg(RGB(1, 2, 3), CC_FULLOPEN);
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(RGB(1, 2, 3), initial);
    EXPECT_EQ(RGB(10, 20, 30), dlg.GetColor());
    platform::SetColorDialogHook([](COLORREF, DWORD) { return platform::ColorDialogAnswer{}; });
    // The same dialog object runs twice, so a cancelled second run must keep the colour chosen in
    // the first.
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ(RGB(10, 20, 30), dlg.GetColor());
    platform::SetColorDialogHook(nullptr);
}

// Notes the id of each command it receives, from the low word of the first parameter, and then
// lets the base class handle it as usual.
class CommandWindow : public CWidgetWnd {
public:
    std::vector<int> commands;
    BOOL OnCommand(WPARAM w, LPARAM l) override {
        commands.push_back(LOWORD(w));
        return CWidgetWnd::OnCommand(w, l);
    }
};

TEST(PopupMenus, TheHookChoosesAndTheCommandIsPostedToTheOwner) {
    CommandWindow owner;
    ASSERT_TRUE(owner.Create("", WS_POPUP, RECT{0, 0, 100, 100}, nullptr, 0));
    CMenu sub;
    sub.CreatePopupMenu();
    sub.AppendMenu(MF_STRING, 201, "Inner");
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 53, "E&xport");
    menu.AppendMenu(MF_STRING | MF_GRAYED, 56, "Print P&review");
    menu.AppendMenu(MF_SEPARATOR);
    // For a pop-up item the id argument carries the submenu's handle. Such an item has no command
    // id, so asking for it gives -1, while the separator gives 0.
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.GetSafeHmenu()), "More");
    menu.CheckMenuItem(53, MF_CHECKED);
    EXPECT_EQ(4, menu.GetMenuItemCount());
    EXPECT_EQ(static_cast<UINT>(-1), menu.GetMenuItemID(3));
    EXPECT_EQ(0u, menu.GetMenuItemID(2));
    EXPECT_EQ(MF_GRAYED, menu.GetMenuState(56, MF_BYCOMMAND) & MF_GRAYED);
    std::string text;
    // Lookup by command goes down into submenus: 201 is found though it belongs to the inner menu.
    menu.GetMenuString(201, text, MF_BYCOMMAND);
    EXPECT_EQ("Inner", text);

    platform::PopupMenuRequest seen;
    UINT choice = 201;
    platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& r) {
        seen = r;
        return choice;
    });
    EXPECT_TRUE(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 40, 50, &owner));
    // The hook gets the tree as one flat list: four items of the menu itself, then the submenu's
    // single item at index 4 with depth 1.
    ASSERT_EQ(5u, seen.items.size());
    EXPECT_EQ("E&xport", seen.items[0].text);
    EXPECT_TRUE(seen.items[0].flags & MF_CHECKED);
    EXPECT_EQ(1, seen.items[4].depth);
    EXPECT_EQ(201u, seen.items[4].id);
    EXPECT_EQ(40, seen.x);
    EXPECT_TRUE(owner.commands.empty());  // posted: it comes after the menu has gone
    ASSERT_TRUE(PumpUntil([&] { return !owner.commands.empty(); }));
    EXPECT_EQ((std::vector<int>{201}), owner.commands);

    choice = 56;  // grey: no command
    EXPECT_FALSE(menu.TrackPopupMenu(0, 0, 0, &owner));
    choice = 53;
    // With TPM_RETURNCMD the result is the chosen id itself, not just success.
    EXPECT_EQ(53, menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner));
    menu.EnableMenuItem(56, MF_ENABLED);
    choice = 56;
    EXPECT_EQ(56, menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner));
    // Pumping first gives a wrongly posted command the chance to arrive; without it the next check
    // would pass for the wrong reason.
    platform::PumpMessages();
    EXPECT_EQ((std::vector<int>{201}), owner.commands);  // TPM_RETURNCMD posts nothing
    platform::SetPopupMenuHook(nullptr);

    // The nested braces are a menu bar with one pop-up, which holds an item and a separator.
    // Loading must build the submenu too, so the item's id is reached through position 0 twice.
    MenuTemplate tmpl{143, {{"&File", 0, MF_POPUP, {{"E&xit", 57665, MF_STRING, {}}, {"", 0, MF_SEPARATOR, {}}}}}};
    CMenu loaded;
    ASSERT_TRUE(loaded.LoadMenuIndirect(tmpl));
    ASSERT_NE(nullptr, loaded.GetSubMenu(0));
    EXPECT_EQ(57665u, loaded.GetSubMenu(0)->GetMenuItemID(0));
}

// Without hooks, each pop-up waits in a Qt loop of its own: the thread's queue keeps running there.
// A post queued behind the one that opens the pop-up is handled while it is open, and closes it.
TEST(PopUpsWithoutHooks, APostQueuedBeforeThePopUpOpenedIsHandledWhileItIsOpen) {
    CommandWindow owner;
    ASSERT_TRUE(owner.Create("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 200, 100}, nullptr, 0));
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 53, "E&xport");
    PrintJob job;
    job.title = "Outstanding Orders";
    // Returning false says that no page follows, so the preview has a single page.
    job.drawPage = [](CDC&, int, const RECT&) { return false; };
    // Each entry blocks in its call until something closes what it opened.
    const std::vector<std::pair<const char*, std::function<void()>>> popUps = {
        {"menu", [&] { menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner); }},
        {"file", [] {
             CFileDialog d(TRUE, "txt", nullptr, 0, "Text Files (*.txt)|*.txt||");
             d.DoModal();
         }},
        {"folder", [] {
             std::string folder = "/tmp";
             BrowseForFolder(nullptr, "Select Folder", folder);
         }},
        {"colour", [] {
             CColorDialog d(RGB(1, 2, 3));
             d.DoModal();
         }},
        {"print preview", [&] { ShowPrintPreview(job, &owner); }},
    };
    // Qt keeps menus apart from modal dialogs: an open menu is the active popup widget, a dialog
    // the active modal one, so both are asked.
    auto openPopUp = [] () -> QWidget* {
        if (QWidget* p = QApplication::activePopupWidget()) return p;
        return QApplication::activeModalWidget();
    };
    // Rejecting a dialog ends its loop with a cancelled result; a menu is no QDialog and is simply
    // closed.
    auto close = [](QWidget* w) {
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        else w->close();
    };
    for (const auto& [name, open] : popUps) {
        bool returned = false, closedByPost = false;
        // A window whose two messages run the two functions: the first opens the pop-up, the
        // second closes it. Both functions must be set before anything is posted.
        class Poster : public CWnd {
        public:
            std::function<void()> first, second;
            LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
                if (msg == WM_USER + 1) first();
                else if (msg == WM_USER + 2) second();
                return CWnd::WindowProc(msg, w, l);
            }
        } poster;
        poster.CreateHidden("poster");
        // The pop-up's function is copied by name because C++17 does not let a lambda capture a
        // structured binding directly.
        poster.first = [&, open = open] {
            open();
            returned = true;
        };
        poster.second = [&] {
            if (QWidget* w = openPopUp()) {
                // This flag tells a close by the post from a close by the failsafe, which would
                // also let the opener return.
                closedByPost = true;
                close(w);
            }
        };
        QObject failsafe;  // only against a hang: the post closes the pop-up long before this
        // The object is the timer's context: when it is destroyed at the end of the turn the shot
        // is cancelled, so it cannot fire later on locals that are gone.
        QTimer::singleShot(15000, &failsafe, [&] {
            if (QWidget* w = openPopUp()) close(w);
        });
        // The order matters. The first message is still being handled, deep in the pop-up's loop,
        // when the second is taken from the queue; if that loop did not serve the queue, the
        // second would wait until the pop-up had closed.
        ASSERT_TRUE(poster.PostMessage(WM_USER + 1));
        ASSERT_TRUE(poster.PostMessage(WM_USER + 2));
        ASSERT_TRUE(PumpUntil([&] { return returned; })) << name;
        EXPECT_TRUE(closedByPost) << name;
    }
}

TEST(Clipboard, TextGoesOutAndComesBackThroughTheHook) {
    std::string put;
    // The first function receives text put on the clipboard, the second supplies text when it is
    // read. They deal in different strings, so reading back cannot pass by returning what was just
    // put.
    platform::SetClipboardHook({[&](const std::string& t) { put = t; }, [] { return std::string("from outside"); }});
    // Counted before the block is allocated, so being back at this number later means the block no
    // longer counts as the caller's.
    const size_t blocks = platform::GlobalBlockCount();
    const HWND owner = reinterpret_cast<HWND>(0x1234), other = reinterpret_cast<HWND>(0x5678);
    const std::string text = "ID\tClient\r\n1\tA\r\n";
    // One byte more than the text, for the NUL that ends CF_TEXT.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(mem), text.c_str(), text.size() + 1);
    GlobalUnlock(mem);
    // A refused block stays with the caller, which is why the same handle can be offered again
    // once the clipboard is open.
    EXPECT_EQ(nullptr, SetClipboardData(CF_TEXT, mem));  // not open
    ASSERT_TRUE(OpenClipboard(owner));
    // While one window holds the clipboard open, another is turned away.
    EXPECT_FALSE(OpenClipboard(other));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(mem, SetClipboardData(CF_TEXT, mem));
    EXPECT_EQ(text, put);
    EXPECT_EQ(blocks, platform::GlobalBlockCount());  // the clipboard took the block
    // The handle is lent: it is locked and unlocked here but not freed, and closing the clipboard
    // takes it back.
    HANDLE back = GetClipboardData(CF_TEXT);
    ASSERT_NE(nullptr, back);
    EXPECT_STREQ("from outside", static_cast<const char*>(GlobalLock(back)));
    GlobalUnlock(back);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(blocks, platform::GlobalBlockCount());  // and gave back what it lent
    EXPECT_FALSE(EmptyClipboard());
    platform::ClearClipboardHook();
}

TEST(Clipboard, WithoutAHookTheTextIsQtsClipboards) {
    QClipboard* qt = QGuiApplication::clipboard();
    ASSERT_NE(nullptr, qt);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 6);
    // Exactly six bytes are copied, so the block does not end in a NUL; the one after abc is what
    // stops the text.
    std::memcpy(GlobalLock(mem), "abc\0zz", 6);  // the text ends at its NUL
    GlobalUnlock(mem);
    SetClipboardData(CF_TEXT, mem);
    CloseClipboard();
    if (qt->text() != QStringLiteral("abc")) GTEST_SKIP() << "this platform has no clipboard";
    // The other direction: text set through Qt must be what the next read returns.
    qt->setText(QStringLiteral("xyz"));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE back = GetClipboardData(CF_TEXT);
    ASSERT_NE(nullptr, back);
    EXPECT_STREQ("xyz", static_cast<const char*>(GlobalLock(back)));
    GlobalUnlock(back);
    CloseClipboard();
}

TEST(Sounds, TheHookHearsFilesAndBeeps) {
    std::vector<platform::SoundRecord> heard;
    platform::SetSoundHook([&](const platform::SoundRecord& r) {
        heard.push_back(r);
        return TRUE;
    });
    EXPECT_TRUE(PlaySound("/tmp/alert.wav", nullptr, SND_FILENAME | SND_ASYNC));
    EXPECT_TRUE(MessageBeep(MB_OK));
    // A null name succeeds without reaching the hook, so three calls leave only two records.
    EXPECT_TRUE(PlaySound(nullptr, nullptr, 0));  // nothing to play
    ASSERT_EQ(2u, heard.size());
    EXPECT_EQ("/tmp/alert.wav", heard[0].file);
    EXPECT_EQ(SND_FILENAME | SND_ASYNC, heard[0].flags);
    // A beep is told from a file by its empty file name, and carries its type instead.
    EXPECT_TRUE(heard[1].file.empty());
    EXPECT_EQ(MB_OK, heard[1].beepType);
    platform::SetSoundHook(nullptr);
    // A file that is not there is not played.
    EXPECT_FALSE(PlaySound("/nonexistent/alert.wav", nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT));
}

TEST(PrintPreview, TheHookGetsEveryPageAsDrawn) {
    platform::PrintPreviewRecord seen;
    platform::SetPrintPreviewHook([&](const platform::PrintPreviewRecord& r) {
        seen = r;
        return IDOK;
    });
    int dpiSeen = 0;
    PrintJob job;
    job.title = "Outstanding Orders";
    job.landscape = true;
    // The return value says whether another page follows. Pages count from 1, so 1 and 2 return
    // true, 3 returns false, and three pages are made.
    job.drawPage = [&](CDC& dc, int page, const RECT& r) {
        dpiSeen = dc.GetDeviceCaps(LOGPIXELSY);
        CRect box(r);
        dc.DrawText("Page " + std::to_string(page), &box, DT_CENTER | DT_SINGLELINE);
        return page < 3;
    };
    EXPECT_EQ(IDOK, ShowPrintPreview(job));
    EXPECT_EQ("Outstanding Orders", seen.title);
    ASSERT_EQ(3u, seen.pages.size());
    // A4 is 297 by 210 mm. At 96 pixels per inch, 297 / 25.4 * 96 is about 1122.5 and 210 / 25.4 *
    // 96 about 793.7, rounded to 1123 and 794; landscape puts the long side across.
    EXPECT_EQ(1123, seen.pages[0].width());  // A4 across, at 96 pixels per inch
    EXPECT_EQ(794, seen.pages[0].height());
    EXPECT_EQ(96, dpiSeen);
    for (const QImage& page : seen.pages) {
        bool ink = false;
        // Text drawn from the top of the page must cross pixel row 5, so one pixel there that is
        // not white proves the page was drawn on.
        for (int x = 0; x < page.width() && !ink; ++x) ink = page.pixelColor(x, 5) != QColor(Qt::white);
        EXPECT_TRUE(ink);
    }
    // A coarse resolution keeps the pages small, as this job runs up to the page limit.
    job.dpi = 10;
    job.landscape = false;
    job.drawPage = [&](CDC& dc, int, const RECT&) {
        dpiSeen = dc.GetDeviceCaps(LOGPIXELSY);
        return true;  // never ends: cut off
    };
    ShowPrintPreview(job);
    EXPECT_EQ(10, dpiSeen);
    EXPECT_EQ(static_cast<size_t>(platform::kMaxPrintPages), seen.pages.size());
    // Upright, the short side is across: 210 / 25.4 * 10 is about 82.7, rounded to 83.
    EXPECT_EQ(83, seen.pages[0].width());
    platform::SetPrintPreviewHook(nullptr);
}

}  // namespace
