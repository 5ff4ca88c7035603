// The QA limits of the quality view ("qaPatchInfo") and the colour picker's state ("qaColorPicker").

#include "vexaQt.h"

#include "CppImageWidget.h"
#include "vx_Settings.h"

void vexaQt::initPatchInfo()
{
    vx_Settings* s = vx_Settings::instance();
    m_qaPatchInfo.insert(QStringLiteral("limLG"), s->neutralLightThreshold());
    m_qaPatchInfo.insert(QStringLiteral("limCG"), s->neutralChromaThreshold());
    m_qaPatchInfo.insert(QStringLiteral("limEG"), s->neutralDeltaEThreshold());
    m_qaPatchInfo.insert(QStringLiteral("limE1"), s->colorDeltaEThresholdLower());
    m_qaPatchInfo.insert(QStringLiteral("limE2"), s->colorDeltaEThresholdUpper());
}

void vexaQt::initColorPicker()
{
    m_qaColorPicker.insert(QStringLiteral("visible"), false);
    m_qaColorPicker.insert(QStringLiteral("x"), 0);
    m_qaColorPicker.insert(QStringLiteral("y"), 0);
}

void vexaQt::catchDeltaEThresholdsChanged()
{
    initPatchInfo();
    if (m_chartItem) m_chartItem->catchDeltaEThresholdsChanged();
}

// The picker values take effect at the next picker position of the chart item.
void vexaQt::catchPickerValuesChanged()
{
    if (m_chartItem) m_chartItem->catchPickerValuesChanged();
}
