// Edits the proxy of the update check: host, port, type and, when the proxy asks for it, user
// and password. The keys go to the framework store the caller hands in, the password to the
// secret store. An incomplete OK and Cancel switch the proxy off; closing writes nothing.
#pragma once

#include <QDialog>
#include <memory>


class QSettings;
class Ui_ProxyDialog;

class ProxyDialog : public QDialog
{
    Q_OBJECT
public:
    ProxyDialog(QWidget* parent, QSettings* store);
    ~ProxyDialog() override;

public slots:
    void pOK();
    void pCancel();
    void pNeedLogin();

private:
    std::unique_ptr<Ui_ProxyDialog> m_ui;
    QSettings* m_store;
};
