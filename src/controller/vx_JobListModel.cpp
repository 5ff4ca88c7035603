// The job lists of the pages as list models.

#include "vx_JobListModel.h"

#include <utility>

int vx_JobListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows.size(); }

QVariant vx_JobListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return QVariant();
    const vx_JobPageRow& r = m_rows.at(index.row());
    switch (role) {
    case JobNameRole: return r.jobName;
    case IsC1InsteadOfDCPRole: return r.isC1InsteadOfDCP;
    case IsEnabledRole: return r.enabled;
    case CameraModelRole: return r.cameraModel;
    case ReferenceRole: return r.reference;
    case ProfileTypeRole: return r.profileType;
    case CalculationSetRole: return r.calculationSet;
    case QcSetRole: return r.qcSet;
    case TargetIconRole: return r.targetIcon;
    case TargetTintRole: return r.targetTint;
    case TargetsCountRole: return r.targetsCount;
    case CurrentTargetIndexRole: return r.currentTargetIndex;
    default: return QVariant();
    }
}

QHash<int, QByteArray> vx_JobListModel::roleNames() const
{
    return {{JobNameRole, "jobname"},
            {IsC1InsteadOfDCPRole, "_isC1InsteadOfDCP"},
            {IsEnabledRole, "_isEnabled"},
            {CameraModelRole, "cameraModel"},
            {ReferenceRole, "reference"},
            {ProfileTypeRole, "profileType"},
            {CalculationSetRole, "calculationSet"},
            {QcSetRole, "qcSet"},
            {TargetIconRole, "targetIcon"},
            {TargetTintRole, "targetTint"},
            {TargetsCountRole, "_targetsCount"},
            {CurrentTargetIndexRole, "_currentTargetIndex"}};
}

void vx_JobListModel::setRows(QVector<vx_JobPageRow> rows)
{
    bool sameJobs = rows.size() == m_rows.size();
    for (int i = 0; sameJobs && i < rows.size(); ++i) sameJobs = rows.at(i).jobName == m_rows.at(i).jobName;
    if (!sameJobs) {
        const int before = m_rows.size();
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        if (m_rows.size() != before) emit countChanged();
        return;
    }
    int first = -1, last = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i) == m_rows.at(i)) continue;
        if (first < 0) first = i;
        last = i;
    }
    m_rows = std::move(rows);
    if (first >= 0) emit dataChanged(index(first), index(last));
}
