// The dealer's hand in the multi-leg order window's fields: a key in a field, a list field stepped
// to a text, a field's text typed over. Shared by the window's own tests and the tests that enter
// spreads through it.
#pragma once

#include <string>

#include "orderentry/multilegorderwindow.h"
#include "platform/messages.h"
#include "tests/common/dealer_keys.h"

namespace mltyping {

// The field takes the focus first: the dealer's keys reach no other.
inline void Press(CMultiLegOrderWindow* w, int field, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    CWidgetWnd* c = w->GetControl(field);
    if (CWidgetWnd::GetFocus() != c) {
        c->SetFocus();
        platform::PumpMessages();
    }
    dealerkeys::Press(c->GetSafeWidget(), key, modifiers);
}

// Steps through a list field with the Down key until it shows the text.
inline bool Choose(CMultiLegOrderWindow* w, int field, const std::string& text) {
    for (int i = 0; i < 40; ++i) {
        if (w->FieldText(field) == text) return true;
        Press(w, field, Qt::Key_Down);
    }
    return w->FieldText(field) == text;
}

// The dealer selects a field's text and types over it (nothing typed: the field emptied).
inline void TypeIn(CMultiLegOrderWindow* w, int field, const std::string& text) {
    CWidgetWnd* c = w->GetControl(field);
    c->SetFocus();
    c->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
    platform::PumpMessages();
    if (text.empty())
        dealerkeys::Press(c->GetSafeWidget(), Qt::Key_Backspace);
    else
        dealerkeys::Type(c->GetSafeWidget(), QString::fromStdString(text));
}

}  // namespace mltyping
