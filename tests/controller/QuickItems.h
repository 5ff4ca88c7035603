// Items of a Qt Quick scene found by object name, for every window and page test.
#pragma once

#include <QQuickItem>
#include <QString>

// The first item at or below root with that object name, or null.
inline QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, name)) return found;
    return nullptr;
}
