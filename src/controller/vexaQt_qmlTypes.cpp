// The C++ items the QML pages instantiate, registered under the modules they import. Kept apart
// from the start-up routine so that QML tests can register them without the program's run.

#include "vexaQt.h"

#include <QtQml>

#include "CppImageWidget.h"
#include "CppZoomedArea.h"
#include "vx_KeysDown.h"
#include "vx_ListChoiceGuard.h"
#include "vx_QmlNumbers.h"
#include "vx_XmlRows.h"

void registerQmlTypes()
{
    qmlRegisterType<CppImageWidget>("CppImage", 1, 0, "CppImageWidget");
    qmlRegisterType<CppZoomedArea>("CppZoomedArea", 1, 0, "CppZoomedArea");
    qmlRegisterType<vx_XmlRows>("VxLists", 1, 0, "XmlRows");
    qmlRegisterType<vx_XmlField>("VxLists", 1, 0, "XmlField");
    qmlRegisterSingletonType<vx_ListChoiceGuard>("VxLists", 1, 0, "ListChoiceGuard", [](QQmlEngine*, QJSEngine*) -> QObject* {
        return new vx_ListChoiceGuard;
    });
    // made now, so that it knows the keys held down before the first dialog is shown; the
    // application keeps it, never an engine
    vx_KeysDown::instance();
    qmlRegisterSingletonType<vx_KeysDown>("VxKeys", 1, 0, "KeysDown", [](QQmlEngine*, QJSEngine*) -> QObject* {
        vx_KeysDown* keys = vx_KeysDown::instance();
        if (keys) QQmlEngine::setObjectOwnership(keys, QQmlEngine::CppOwnership);
        return keys;
    });
    qmlRegisterSingletonType<vx_QmlNumbers>("VxNumbers", 1, 0, "Numbers", [](QQmlEngine*, QJSEngine*) -> QObject* {
        return new vx_QmlNumbers;
    });
}
