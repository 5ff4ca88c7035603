// The about window: the product's picture, vendor and product, version and build, the version of
// the profile computation and the copyright line.
#pragma once

#include <QDialog>

#include "ui_AboutDialog.h"

class AboutDialog : public QDialog, private Ui_AboutDialog
{
    Q_OBJECT

public:
    AboutDialog(QWidget* parent, const QString& picturePath);

    void setParameters(const QString& vendor, const QString& product, const QString& version,
                       const QString& build, const QString& profilerVersion, const QString& copyright);
};
