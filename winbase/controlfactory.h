// CControlFactory: makes a view's custom controls (buttons, edits and labels) and counts each kind
// it was asked for. The controls subsystem installs the makers of its own button, edit and label;
// until it does, the window layer's standard controls stand in.
#pragma once

#include <functional>
#include <string>

#include <QWidget>

#include "platform/widgetwnd.h"

// What an edit is made from.
struct GEDIT_CREATE {
    std::string text;
    DWORD style = 0;
    RECT rect{};
    CWidgetWnd* parent = nullptr;
    UINT id = 0;
    int inputMode = 0;
    int keyNotify = 0;
    int autoComplete = 0;
    int listSubMode = 0;
};

// What a view asks of an edit with an item list (the custom edit implements it). The names are
// the interface's own, so that the edit's operations of the same purpose keep their signatures.
class IItemListEdit {
public:
    virtual ~IItemListEdit() = default;
    virtual int ItemListAdd(const std::string& text, int number) = 0;
    virtual int ItemListSelect(const std::string& text, int number, int add) = 0;
    virtual void ItemListClear() = 0;
    virtual void ItemListWrap(int flag) = 0;
    virtual void ItemListInputMode(int mode) = 0;
};

// A label's own colours, which the view hands out when the label asks for its colours.
class ILabelColours {
public:
    virtual ~ILabelColours() = default;
    virtual COLORREF GetLabelTextColour() const = 0;
    virtual COLORREF GetLabelBackColour() const = 0;
};

class CControlFactory {
public:
    CControlFactory() = default;
    virtual ~CControlFactory() = default;

    // Each returns the new control, made as a child window at once, or null when it could not be
    // made; the caller owns it. The counters count calls, not windows made.
    CWidgetWnd* CreateButton(const std::string& text, DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id);
    CWidgetWnd* CreateEdit(GEDIT_CREATE create);
    // font: the number of the session's font table; the child style is always added.
    CWidgetWnd* CreateLabel(const std::string& text, DWORD style, const RECT& rect, CWidgetWnd* parent, int font,
                            COLORREF textColour, COLORREF backColour, UINT id);

    int GetButtonCount() const { return m_nButtons; }
    int GetEditCount() const { return m_nEdits; }
    int GetLabelCount() const { return m_nLabels; }

    struct Makers {
        std::function<CWidgetWnd*(const std::string&, DWORD, const RECT&, CWidgetWnd*, UINT)> button;
        std::function<CWidgetWnd*(const GEDIT_CREATE&)> edit;
        std::function<CWidgetWnd*(const std::string&, DWORD, const RECT&, CWidgetWnd*, int, COLORREF, COLORREF, UINT)>
            label;
    };
    // The controls subsystem's makers; an empty one keeps the standard control of that kind.
    static void SetMakers(Makers makers);

private:
    int32_t m_nButtons = 0;
    int32_t m_nEdits = 0;
    int32_t m_nLabels = 0;
};
