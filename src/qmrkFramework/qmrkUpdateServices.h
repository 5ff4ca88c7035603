// What the update check needs of the framework: its style lookup, its vendor name, the product
// store's preferences and the framework store. The update window, the update request and the proxy
// dialog reach them only through these functions, so that the framework object can hand in its
// own services once it exists; until then the defaults read the application's identity.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QSettings;

struct qmrkUpdateServices {
    // The value of a style key ("product", "vendor", "prefdomain", "version", "pkgversion",
    // "vendorid", "productid"); empty when the key is absent.
    std::function<QString(const QString& key)> styleValue;
    // The framework's vendor name: the style "vendor", or the maker's name when that is empty.
    std::function<QString()> vendorName;
    // A text preference of the product store (absent: empty text) and its writer.
    std::function<QString(const QString& key)> productPref;
    std::function<void(const QString& key, const QString& value)> setProductPref;
    // A new handle on the framework store (the proxy keys and the update service settings).
    std::function<std::unique_ptr<QSettings>()> openFrameworkStore;
    // How long an update request waits for the service's answer before it gives up. The program
    // keeps the default; a test whose loopback service may wait its turn on a busy machine
    // gives it as long as it waits for anything.
    int requestTimeoutMs = 15000;
};

// The services in use; the framework object replaces them when it is created.
const qmrkUpdateServices& qmrkCurrentUpdateServices();
void qmrkSetUpdateServices(const qmrkUpdateServices& services);
// The services read from the application object: its name, organisation and version, the
// application's own settings as the product store, and the organisation's "qmrkFramework" store.
qmrkUpdateServices qmrkDefaultUpdateServices();

// Keys of the framework store that name the update service. None has a built-in value: without
// an endpoint no update check is sent.
namespace qmrkUpdateKeys {
inline constexpr const char* endpoint = "updateEndpoint";         // URL the request is posted to
inline constexpr const char* serviceNamespace = "updateNamespace"; // SOAP namespace of the service
inline constexpr const char* downloadBase = "updateDownloadBase"; // links are offered only below it
inline constexpr const char* accessKey = "updateAccessKey";       // the service's access key
inline constexpr const char* passwordKey = "ppasswordkey";        // 8 characters, reads "ppassword"
} // namespace qmrkUpdateKeys

class QDialog;
class QLabel;
// The framework windows' shared look: close button only, the tool-window attribute, the bundle's
// "about.png" as icon and "libqmrkFramework/background.png" of the resources folder in back.
void qmrkApplyFrameworkLook(QDialog* window, QLabel* back);
