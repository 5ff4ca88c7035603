#include "SplashScreen.h"

#include <QBitmap>
#include <QTimer>

SplashScreen::SplashScreen(QPixmap picture)
    : QSplashScreen(picture, Qt::WindowStaysOnTopHint), m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Transparent parts of the picture are cut out of the window.
    setMask(picture.mask());
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SplashScreen::finishSplash);
    // Showing waits for the window to be mapped and handles events meanwhile. Were the display
    // time running then, a machine slow enough would end it there: the splash would close and free
    // itself in the middle of being shown.
    show();
    m_timer->start(4000);
}

void SplashScreen::finishSplash() { close(); }
