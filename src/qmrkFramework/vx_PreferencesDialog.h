// The preferences window: the six limits of the quality view, the colour picker's area and kind of
// values, and the interface language. Every accepted edit is stored at once and announced by the
// signals below for changed thresholds and picker values; whoever opens the dialog (the
// controller) connects them, so the quality view follows while the dialog is open. A changed
// language takes effect at the next start.
#pragma once

#include <QDialog>
#include <QString>

class Ui_vx_PreferencesDialog;
class QComboBox;
class QLineEdit;

class vx_PreferencesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit vx_PreferencesDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~vx_PreferencesDialog() override;

signals:
    void colorDeltaEThresholdLowerEdited();
    void colorDeltaEThresholdUpperEdited();
    void neutralDeltaEThresholdEdited();
    void neutralLightThresholdEdited();
    void neutralChromaThresholdEdited();
    void overallDeltaEThresholdEdited();
    void pickerValuesEdited();

public slots:
    void accept() override;

private slots:
    void catchEditedColorDeltaEThresholdLower(const QString& text);
    void catchEditedColorDeltaEThresholdUpper(const QString& text);
    void catchEditedNeutralDeltaEThreshold(const QString& text);
    void catchEditedNeutralLightThreshold(const QString& text);
    void catchEditedNeutralChromaThreshold(const QString& text);
    void catchEditedOverallDeltaEThreshold(const QString& text);
    void catchActivatedLanguage(int index);
    void catchActivatedPickerRadius(int index);
    void catchActivatedPickerValues(int index);

private:
    void updateColorDeltaEThresholdLower();
    void updateColorDeltaEThresholdUpper();
    void updateNeutralDeltaEThreshold();
    void updateNeutralLightThreshold();
    void updateNeutralChromaThreshold();
    void updateOverallDeltaEThreshold();
    void fillLanguage();
    void updateLanguage();
    void fillPickerRadius();
    void updatePickerRadius();
    void fillPickerValues();
    void updatePickerValues();
    void checkIfLanguageChanged();

    Ui_vx_PreferencesDialog* ui;
    QString m_languageAtOpening;
};
