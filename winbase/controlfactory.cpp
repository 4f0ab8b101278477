#include "winbase/controlfactory.h"

#include <mutex>

#include "platform/controls.h"
#include "session/appsession.h"

namespace {

std::mutex gMakersLock;
CControlFactory::Makers gMakers;

// Returns a copy, so a maker runs without the lock held and may call SetMakers itself.
CControlFactory::Makers CurrentMakers() {
    std::lock_guard guard(gMakersLock);
    return gMakers;
}

// The stand-in label: a static text that keeps its two colours for the view's colouring.
class CViewLabel : public CStatic, public ILabelColours {
public:
    // The label only stores the colours; whoever paints it reads them through ILabelColours.
    CViewLabel(COLORREF text, COLORREF back) : m_text(text), m_back(back) {}
    COLORREF GetLabelTextColour() const override { return m_text; }
    COLORREF GetLabelBackColour() const override { return m_back; }

private:
    COLORREF m_text;
    COLORREF m_back;
};

// On success ownership passes out as a raw pointer. On failure the unique_ptr destroys the control
// and the caller gets null.
template <typename T>
CWidgetWnd* Made(std::unique_ptr<T> control, BOOL created) {
    return created ? control.release() : nullptr;
}

}  // namespace

void CControlFactory::SetMakers(Makers makers) {
    std::lock_guard guard(gMakersLock);
    gMakers = std::move(makers);
}

CWidgetWnd* CControlFactory::CreateButton(const std::string& text, DWORD style, const RECT& rect, CWidgetWnd* parent,
                                          UINT id) {
    // Counted before creation, so failed attempts are included.
    ++m_nButtons;
    if (auto make = CurrentMakers().button) return make(text, style, rect, parent, id);
    auto button = std::make_unique<CButton>();
    const BOOL created = button->Create(text, style | WS_CHILD, rect, parent, id);
    return Made(std::move(button), created);
}

CWidgetWnd* CControlFactory::CreateEdit(GEDIT_CREATE create) {
    ++m_nEdits;
    if (auto make = CurrentMakers().edit) return make(create);
    auto edit = std::make_unique<CEdit>();
    const BOOL created = edit->Create(create.style | WS_CHILD, create.rect, create.parent, create.id);
    // The text can be set only once the window exists.
    if (created) edit->SetWindowText(create.text);
    return Made(std::move(edit), created);
}

CWidgetWnd* CControlFactory::CreateLabel(const std::string& text, DWORD style, const RECT& rect, CWidgetWnd* parent,
                                         int font, COLORREF textColour, COLORREF backColour, UINT id) {
    ++m_nLabels;
    if (auto make = CurrentMakers().label) return make(text, style | WS_CHILD, rect, parent, font, textColour, backColour, id);
    auto label = std::make_unique<CViewLabel>(textColour, backColour);
    const BOOL created = label->Create(text, style | WS_CHILD, rect, parent, id);
    // A font index outside the list, such as -1, or an empty font entry leaves the label's default
    // font. The session is tested first because the fonts belong to it.
    if (created && SessionExists() && font >= 0 && font < static_cast<int>(gApp.m_pFont.size()) &&
        gApp.m_pFont[static_cast<size_t>(font)] != nullptr)
        label->SetFont(*gApp.m_pFont[static_cast<size_t>(font)]);
    return Made(std::move(label), created);
}
