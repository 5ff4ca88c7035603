// The support window: whom to contact, and the facts a support request needs (product, version,
// build, architecture, profiler version, system version). The address is a mailto link that starts
// a mail holding the same facts; where no mail program takes it, a message gives the address.
#pragma once

#include <QDialog>
#include <functional>

#include "ui_SupportDialog.h"

class SupportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SupportDialog(QWidget* parent = nullptr);

    // A value of the style configuration by its key.
    using StyleLookup = std::function<QString(const QString& key)>;

    // Fills the support text from the style configuration and the profiler version.
    void setValues(const StyleLookup& styleValue, const QString& profiler);

    // The link of the mail: every value percent-encoded, line feeds between the lines of the body.
    static QString mailLink(const QString& address, const QString& vendor, const QString& product,
                            const QString& version, const QString& build, const QString& profilerVersion,
                            const QString& arch, const QString& system);

    // Distribution name (PRETTY_NAME of os-release), kernel release and machine, e.g.
    // "Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64 x86_64".
    static QString getSystemVersion();
    // The processor architecture the program was built for.
    static QString getAppArch();

private slots:
    void linkClicked(const QString& link);

private:
    Ui_SupportDialog ui;
};
