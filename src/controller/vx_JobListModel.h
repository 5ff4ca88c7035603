// One job list of the pages (every job, or the enabled ones) as a list model: the rows are made
// in C++ from the jobs, so that no page parses a job-list document and nothing of the list waits
// on a thread when the window goes. The roles and their texts are those the pages always read
// ("jobname", "_isEnabled", "cameraModel", ...; "model" would hide a delegate's own model).
#pragma once

#include "vx_JobPageRow.h"

#include <QAbstractListModel>
#include <QVector>

class vx_JobListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role
    {
        JobNameRole = Qt::UserRole + 1,
        IsC1InsteadOfDCPRole,
        IsEnabledRole,
        CameraModelRole,
        ReferenceRole,
        ProfileTypeRole,
        CalculationSetRole,
        QcSetRole,
        TargetIconRole,
        TargetTintRole,
        TargetsCountRole,
        CurrentTargetIndexRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return m_rows.size(); }
    const QVector<vx_JobPageRow>& rows() const { return m_rows; }

    // Puts rows in place of the present ones. The same jobs in the same order keep their
    // delegates and change only where a row changed; jobs added or taken away at one place are
    // inserted or removed there, the others kept; any other change makes the list anew, so that
    // a view that moved its delegates itself (the job editor's drag) shows the new order.
    void setRows(QVector<vx_JobPageRow> rows);

signals:
    void countChanged();

private:
    QVector<vx_JobPageRow> m_rows;
};
