#include "qmrkUpdatePanel.h"

#include "UpdateDialog.h"
#include "qmrkUpdateServices.h"

void qmrkUpdatePanel(const qmrkUpdateServices* services, QWidget* parent, bool show)
{
    auto* window = new UpdateDialog(parent, services);
    auto style = [services](const char* key) { return services ? services->styleValue(QLatin1String(key)) : QString(); };
    QString installed = style("pkgversion");
    if (installed.isEmpty()) installed = style("version");
    const QString vendor = services ? services->vendorName() : QStringLiteral("Quellmarke");
    window->setFreeAfterResult(!show);
    window->setParameters(vendor, style("product"), installed, style("vendorid"), style("productid"), show);
    // A shown window has ended its modal run; a silent one without a request waits for nothing.
    if (show || !window->currentRequest()) delete window;
}
