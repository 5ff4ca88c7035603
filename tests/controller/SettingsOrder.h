// The order of a user's steps in a job of several shots, for the end-to-end runs (EndToEnd.h) that
// show a job makes one profile whatever the order: each setting of the run chosen in the job file
// before any shot is dropped, or on the page before a further shot's drop, while the last shot's
// load is under way, or before START. The orders share their runs: in each, every setting is
// chosen at another step, so that over the runs each setting is chosen at each step.
#pragma once

#include <QMap>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "vexaQt.h"
#include "vx_Job.h"
#include "vx_jobExpertSettings.h"
#include "vx_test_env.h"

namespace settingsorder {

// A setting of a job that the drop of its shots or its run reads, as the pages name it, the job
// file's element of it, and a value other than the job's own.
struct RunSetting
{
    const char* name;
    const char* element;
    const char* value;
};
using RunSettings = std::vector<RunSetting>;

// An expert setting of a job file: its element and its value.
using FileSetting = std::pair<QString, QString>;

// The job file's settings given their values; false where the file has no such element.
inline bool setInJobFile(const QString& file, const std::vector<FileSetting>& settings)
{
    QString xml = QString::fromUtf8(vxReadFile(file));
    for (const auto& [key, value] : settings) {
        const QRegularExpression item(QStringLiteral("(<%1[^>]*>)[^<]*(</%1>)").arg(key));
        if (!xml.contains(item)) return false;
        xml.replace(item, QStringLiteral("\\1%1\\2").arg(value.toHtmlEscaped()));
    }
    return !vxWriteFile(file, xml.toUtf8()).isEmpty();
}

// The steps of a job of shots shots at which a setting can be chosen after the first shot's drop,
// as the driver's pages and how often each has come: before each further shot's drop, while the
// last one's load is under way, on the chart page before START, and on the run's settings page
// that START opens, before the computation.
inline QStringList choicePoints(int shots)
{
    QStringList points;
    for (int k = 1; k < shots; ++k) points << QStringLiteral("nextShot %1").arg(k);
    if (shots > 1) points << QStringLiteral("shotDropped %1").arg(shots - 1);
    return points << QStringLiteral("grid 1") << QStringLiteral("runSettings 1");
}

// Where each setting is chosen: 0 in the job file, before any shot is dropped; p above 0 at
// choicePoints()[p - 1], on the page (or straight into the job's settings, which leaves the shots
// as they are, for START to bring them to the setting).
struct Order
{
    std::vector<int> at;
    bool straight = false;

    QString text(const RunSettings& settings, int shots) const
    {
        const QStringList points = choicePoints(shots);
        QStringList parts;
        for (size_t i = 0; i < settings.size(); ++i)
            parts << QStringLiteral("%1 at %2").arg(settings[i].name, at[i] == 0 ? QStringLiteral("the job")
                                                                                : points[at[i] - 1]);
        return parts.join(", ") + (straight ? " (straight into the settings)" : "");
    }

    // The settings this order chooses in the job file.
    std::vector<FileSetting> inTheJob(const RunSettings& settings) const
    {
        std::vector<FileSetting> chosen;
        for (size_t i = 0; i < settings.size(); ++i)
            if (at[i] == 0) chosen.emplace_back(settings[i].element, QString::fromUtf8(settings[i].value));
        return chosen;
    }

    // The driver's onPage that chooses the others at their steps, as the pages' expert bar does
    // for the runs of this session (or straight into the job's settings).
    std::function<void(const QString&, QQuickWindow*)> chooser(const RunSettings& settings, int shots) const
    {
        const QStringList points = choicePoints(shots);
        auto seen = std::make_shared<QMap<QString, int>>();
        return [settings, points, seen, order = *this](const QString& page, QQuickWindow*) {
            const int p = int(points.indexOf(page + " " + QString::number(++(*seen)[page]))) + 1;
            for (size_t i = 0; p > 0 && i < settings.size(); ++i) {
                if (order.at[i] != p) continue;
                const QString value = QString::fromUtf8(settings[i].value);
                if (order.straight)
                    vexaSingleton.jobInUse()->expertSettings()->valueChanged(settings[i].name, value, true);
                else
                    vexaSingleton.expertParamChanged(settings[i].name, value, true);
            }
        };
    }
};

// The orders of a job of shots shots: every setting in the job file; then one run per step after
// the first drop, setting i chosen at step 1 + (i + j) % steps in run j; with straight, a run more
// whose settings reach the job's settings alone on the chart page before START.
inline std::vector<Order> ordersFor(const RunSettings& settings, int shots, bool straight)
{
    const int late = int(choicePoints(shots).size());
    std::vector<Order> orders{{std::vector<int>(settings.size(), 0)}};
    for (int j = 0; j < late; ++j) {
        Order o;
        for (int i = 0; i < int(settings.size()); ++i) o.at.push_back(1 + (i + j) % late);
        orders.push_back(o);
    }
    const int beforeStart = int(choicePoints(shots).indexOf(QStringLiteral("grid 1"))) + 1;
    if (straight) orders.push_back({std::vector<int>(settings.size(), beforeStart), true});
    return orders;
}

} // namespace settingsorder
