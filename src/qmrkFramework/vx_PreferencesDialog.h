// The preferences window: the six limits of the quality view, the colour picker's area and kind of
// values, and the interface language. Numbers are shown and typed as the interface language writes
// them ("4,5" in German; a point is taken too). Every accepted edit is stored at once and announced by the
// signals below for changed thresholds and picker values; whoever opens the dialog (the
// controller) connects them, so the quality view follows while the dialog is open. A changed
// language takes effect at the next start.
#pragma once

#include <QDialog>
#include <QHash>
#include <QString>

class Ui_vx_PreferencesDialog;
class vx_Settings;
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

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
    void editThreshold(QLineEdit* edit, const QString& text, double (vx_Settings::*getter)(),
                       void (vx_Settings::*setter)(double), void (vx_PreferencesDialog::*edited)());
    void finishThreshold(QLineEdit* edit, double (vx_Settings::*getter)());
    void hideNumberMessage();
    // Shows the note below the fields while the colour patches' green limit lies above the red one.
    void showThresholdOrder();
    // Makes the window tall enough for the notes below the fields, each whole.
    void fitNotes();

    Ui_vx_PreferencesDialog* ui;
    QString m_languageAtOpening;
    // The stored value of each field whose editing is under way, as it was when the editing began.
    QHash<QLineEdit*, double> m_valuesBeforeEditing;
    // Set when a finished edit was refused and told, until the next number typed, OK, or the next
    // press or key in the window.
    bool m_numberRefused = false;
};
