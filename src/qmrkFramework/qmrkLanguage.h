// The framework's language and its four translators.
#pragma once

#include <QString>
#include <QTranslator>

class QSettings;

// The language of the framework: the product store's "language", else its "languageCode" (each
// taken as stored, even empty), else the style configuration's language when not empty, else the
// first two letters of the system locale's name.
QString qmrkChooseLanguage(const QSettings& productStore, const QString& styleLanguage, const QString& localeName);

// Loads translator from resources + stem + language + ".qm", else from resources + stem + "en.qm",
// and installs it into the application when one loaded. A language that is not two letters a-z
// reads as "en", so a stored value cannot point outside the resources folder.
bool qmrkInstallTranslator(QTranslator& translator, const QString& resources, const QString& stem,
                           const QString& language);
