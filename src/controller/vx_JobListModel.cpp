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
    // The jobs both lists begin and end with, by name: between them lies what was added or taken
    // away. One job saved, duplicated or deleted changes one row, whatever the number of jobs.
    const int before = m_rows.size(), after = rows.size();
    int head = 0;
    while (head < before && head < after && rows.at(head).jobName == m_rows.at(head).jobName) ++head;
    int tail = 0;
    while (tail < before - head && tail < after - head
           && rows.at(after - 1 - tail).jobName == m_rows.at(before - 1 - tail).jobName)
        ++tail;
    const int removed = before - head - tail, inserted = after - head - tail;
    if (removed > 0 && inserted > 0) {
        // Jobs in another order (or others in place of some): a view that moved its delegates
        // itself (the job editor's drag) shows the new order only when the list is made anew.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        if (after != before) emit countChanged();
        return;
    }
    if (removed > 0) {
        beginRemoveRows(QModelIndex(), head, head + removed - 1);
        m_rows.remove(head, removed);
        endRemoveRows();
    } else if (inserted > 0) {
        beginInsertRows(QModelIndex(), head, head + inserted - 1);
        m_rows.insert(head, inserted, vx_JobPageRow());
        for (int i = head; i < head + inserted; ++i) m_rows[i] = rows.at(i);
        endInsertRows();
    }
    // The rows kept: only those whose values changed are told.
    int first = -1, last = -1;
    for (int i = 0; i < after; ++i) {
        if (i >= head && i < head + inserted) continue;
        if (rows.at(i) == m_rows.at(i)) continue;
        if (first < 0) first = i;
        last = i;
    }
    m_rows = std::move(rows);
    if (first >= 0) emit dataChanged(index(first), index(last));
    if (after != before) emit countChanged();
}
