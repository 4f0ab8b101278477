// CSplashWnd: a start-up picture that closes at the first key or click, or at its first timer
// tick. Start-up only sets whether it may be shown; the message filter runs for every message.
#pragma once

#include <QPixmap>

#include <QWidget>

#include "platform/widgetwnd.h"

class CSplashWnd : public CWidgetWnd {
public:
    ~CSplashWnd() override;

    static void SetEnabled(bool enabled);
    static bool IsEnabled();
    // Shows the picture owned by parent unless it is disabled, already shown, or has no picture.
    static void Show(CWidgetWnd* parent);
    // Destroys the window (the object goes with it).
    static void Hide();
    // A key or button press while the picture is shown closes it and is consumed.
    static bool FilterAppMessage(const MSG* msg);
    // The one splash window, null when none is shown.
    static CSplashWnd* Current();
    // The picture (bitmap 102, 720 x 540); a null pixmap when the build carries none.
    static void SetPicture(const QPixmap& picture);

protected:
    CSplashWnd() = default;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnTimer(UINT id) override;
    void OnPaint() override;
    void PostNcDestroy() override;

private:
    QPixmap m_picture;
};
