#include "SplashScreen.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

SplashScreen::SplashScreen(QPixmap picture, const std::function<void()>& closedByUser)
    : QSplashScreen(picture, Qt::WindowStaysOnTopHint), m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    if (closedByUser) connect(this, &SplashScreen::closedByUser, this, closedByUser);
    // Transparent parts of the picture are cut out of the window.
    setMask(picture.mask());
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SplashScreen::timeUp);
    // Showing waits for the window to be mapped and handles events meanwhile. Were the display
    // time running then, a machine slow enough would end it there: the splash would close and free
    // itself in the middle of being shown.
    show();
    m_timer->start(4000);
}

void SplashScreen::timeUp()
{
    // A close the user asked for while the program was too busy to read it (loading its main
    // window takes seconds on a loaded machine) is read before the splash ends by itself, which
    // would otherwise take its place and leave the program running.
    const QPointer<SplashScreen> self(this);
    QCoreApplication::processEvents();
    if (self && self->isVisible() && !self->m_finishing) self->finishSplash();
}

void SplashScreen::keepShowing() { m_timer->stop(); }

void SplashScreen::finishSplash()
{
    m_finishing = true;
    close();
}

void SplashScreen::closeEvent(QCloseEvent* event)
{
    // Qt does not mark the window system's close as spontaneous: a close that is not the splash's
    // own end is the user's.
    if (!m_finishing) emit closedByUser();
    QSplashScreen::closeEvent(event);
}
