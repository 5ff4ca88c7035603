// Edits the proxy of the update check: host, port, type and, when the proxy asks for it, user
// and password. The keys go to the framework store the caller hands in, the password to the
// secret store. An incomplete OK and Cancel switch the proxy off; closing writes nothing.
#pragma once

#include <QDialog>

#include "ui_ProxyDialog.h"

class QSettings;

class ProxyDialog : public QDialog
{
    Q_OBJECT
public:
    ProxyDialog(QWidget* parent, QSettings* store);

public slots:
    void pOK();
    void pCancel();
    void pNeedLogin();

private:
    Ui_ProxyDialog m_ui;
    QSettings* m_store;
};
