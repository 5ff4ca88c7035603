// The pages' lists read from XML texts.

#include "vx_XmlRows.h"

#include "vx_ControllerLog.h"

#include <QHash>
#include <QXmlStreamReader>

#include <limits>
#include <utility>

namespace {

// An element name as the queries write it: no path, attribute, function or predicate in it.
bool isElementName(const QString& text)
{
    if (text.isEmpty() || !(text.at(0).isLetter() || text.at(0) == QLatin1Char('_'))) return false;
    for (QChar c : text)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.')))
            return false;
    return true;
}

// "a/b/c" as its names; empty for a text of another form.
QStringList elementPath(const QString& text)
{
    const QStringList names = text.split(QLatin1Char('/'));
    for (const QString& name : names)
        if (!isElementName(name)) return {};
    return names;
}

struct FieldQuery
{
    enum Kind { Text, Number, HasAttribute } kind = Text;
    QStringList path; // the element below the row (Text, Number)
    QString attribute; // of the row element (HasAttribute)
};

bool parseFieldQuery(const QString& query, FieldQuery& out)
{
    const QString text = query.trimmed();
    const QLatin1String attributeStart("boolean(@"), textEnd("/string()"), numberEnd("/number()");
    if (text.startsWith(attributeStart) && text.endsWith(QLatin1Char(')'))) {
        out.kind = FieldQuery::HasAttribute;
        out.attribute = text.mid(attributeStart.size(), text.size() - attributeStart.size() - 1);
        return isElementName(out.attribute);
    }
    for (const auto& [end, kind] : {std::pair(textEnd, FieldQuery::Text), std::pair(numberEnd, FieldQuery::Number)}) {
        if (!text.endsWith(end)) continue;
        out.kind = kind;
        out.path = elementPath(text.left(text.size() - end.size()));
        return !out.path.isEmpty();
    }
    return false;
}

// A name or an information typed with a carriage return is written with "&#13;" (vx_xmlText), which
// the reader gives back as it stands: each line end, CR LF or a lone CR, becomes the line feed the
// pages break a line at, so that it shows as one line break and never as a stray character.
QString withLineFeeds(QString text)
{
    if (!text.contains(QLatin1Char('\r'))) return text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The rows of a text, one per element the absolute row path selects, in the document's order.
struct Reading
{
    QVector<QVector<QVariant>> rows;
    QString error;
};

Reading readRows(const QString& xml, const QStringList& rowPath, const QVector<FieldQuery>& fields)
{
    // Each open element: whether it lies on the row path, the fields whose path goes on below it,
    // and the fields whose text it holds.
    struct Level
    {
        bool onRowPath = false;
        QVector<int> below;
        QVector<int> holds;
    };
    QVector<Level> open;
    QVector<int> collecting; // the fields whose element is open: the text goes to each
    QVector<QString> texts(fields.size());
    QVector<bool> found(fields.size());
    QVector<QVariant> row(fields.size());
    QVector<int> elementFields;
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).kind != FieldQuery::HasAttribute) elementFields << i;
    const int rowDepth = rowPath.size();

    Reading reading;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const int depth = open.size() + 1;
            const QStringRef name = reader.qualifiedName();
            Level level;
            level.onRowPath = depth <= rowDepth && (depth == 1 || open.last().onRowPath) && name == rowPath.at(depth - 1);
            if (level.onRowPath && depth == rowDepth) {
                for (int i = 0; i < fields.size(); ++i) {
                    texts[i].clear();
                    found[i] = false;
                    row[i] = fields.at(i).kind == FieldQuery::HasAttribute
                                 ? QVariant(reader.attributes().hasAttribute(fields.at(i).attribute))
                                 : QVariant();
                }
                level.below = elementFields;
            } else if (depth > rowDepth && !open.last().below.isEmpty()) {
                const int step = depth - rowDepth - 1; // this element's place in a field's path
                for (int i : open.last().below) {
                    const QStringList& path = fields.at(i).path;
                    if (path.at(step) != name) continue;
                    if (step + 1 < path.size()) {
                        level.below << i;
                    } else if (!found.at(i)) {
                        // the first such element counts
                        found[i] = true;
                        level.holds << i;
                        collecting << i;
                    }
                }
            }
            open << level;
            break;
        }
        case QXmlStreamReader::Characters:
            for (int i : collecting) texts[i] += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            const Level level = open.takeLast();
            for (int i : level.holds) collecting.removeOne(i);
            if (!level.onRowPath || open.size() + 1 != rowDepth) break;
            for (int i : elementFields) {
                if (!found.at(i)) row[i] = QString();
                else if (fields.at(i).kind == FieldQuery::Text) row[i] = withLineFeeds(texts.at(i));
                else {
                    bool isNumber = false;
                    const double value = texts.at(i).trimmed().toDouble(&isNumber);
                    row[i] = isNumber ? value : std::numeric_limits<double>::quiet_NaN();
                }
            }
            reading.rows << row;
            break;
        }
        default: break;
        }
    }
    if (reader.hasError()) {
        reading.rows.clear();
        reading.error = QStringLiteral("line %1, column %2: %3")
                            .arg(reader.lineNumber())
                            .arg(reader.columnNumber())
                            .arg(reader.errorString());
    }
    return reading;
}

} // namespace

void vx_XmlField::setName(const QString& name)
{
    if (name == m_name) return;
    m_name = name;
    emit changed();
}

void vx_XmlField::setQuery(const QString& query)
{
    if (query == m_query) return;
    m_query = query;
    emit changed();
}

void vx_XmlField::setIsKey(bool isKey)
{
    if (isKey == m_isKey) return;
    m_isKey = isKey;
    emit changed();
}

vx_XmlRows::vx_XmlRows(QObject* parent) : QAbstractListModel(parent) {}

void vx_XmlRows::setXml(const QString& xml)
{
    if (xml == m_xml) return;
    m_xml = xml;
    emit xmlChanged();
    reload();
}

void vx_XmlRows::setQuery(const QString& query)
{
    if (query == m_query) return;
    m_query = query;
    emit queryChanged();
    reload();
}

QQmlListProperty<vx_XmlField> vx_XmlRows::roles()
{
    return QQmlListProperty<vx_XmlField>(this, nullptr, &vx_XmlRows::appendField, &vx_XmlRows::fieldCount,
                                         &vx_XmlRows::fieldAt, &vx_XmlRows::clearFields);
}

void vx_XmlRows::appendField(QQmlListProperty<vx_XmlField>* list, vx_XmlField* field)
{
    auto* rows = static_cast<vx_XmlRows*>(list->object);
    if (!field) return;
    rows->m_fields << field;
    connect(field, &vx_XmlField::changed, rows, &vx_XmlRows::reload);
    rows->reload();
}

int vx_XmlRows::fieldCount(QQmlListProperty<vx_XmlField>* list)
{
    return static_cast<vx_XmlRows*>(list->object)->m_fields.size();
}

vx_XmlField* vx_XmlRows::fieldAt(QQmlListProperty<vx_XmlField>* list, int index)
{
    return static_cast<vx_XmlRows*>(list->object)->m_fields.value(index);
}

void vx_XmlRows::clearFields(QQmlListProperty<vx_XmlField>* list)
{
    auto* rows = static_cast<vx_XmlRows*>(list->object);
    for (vx_XmlField* field : std::as_const(rows->m_fields)) disconnect(field, nullptr, rows, nullptr);
    rows->m_fields.clear();
    rows->reload();
}

void vx_XmlRows::classBegin() { m_complete = false; }

void vx_XmlRows::componentComplete()
{
    m_complete = true;
    reload();
}

void vx_XmlRows::reload()
{
    if (!m_complete) return;
    if (m_xml.isEmpty()) {
        setRows({});
        setStatus(Null, QString());
        return;
    }
    QString error;
    QStringList rowPath;
    if (m_query.startsWith(QLatin1Char('/'))) rowPath = elementPath(m_query.mid(1));
    if (rowPath.isEmpty()) error = QStringLiteral("the list query \"%1\" is no path of element names").arg(m_query);
    QVector<FieldQuery> fields(m_fields.size());
    for (int i = 0; i < m_fields.size() && error.isEmpty(); ++i)
        if (!parseFieldQuery(m_fields.at(i)->query(), fields[i]))
            error = QStringLiteral("the query \"%1\" of the field \"%2\" is of no form the list reads")
                        .arg(m_fields.at(i)->query(), m_fields.at(i)->name());
    Reading reading;
    if (error.isEmpty()) {
        reading = readRows(m_xml, rowPath, fields);
        error = reading.error;
    }
    setRows(std::move(reading.rows));
    if (!error.isEmpty()) qCWarning(vxController).noquote() << "a list of the pages cannot be read:" << error;
    setStatus(error.isEmpty() ? Ready : Error, error);
}

void vx_XmlRows::setStatus(Status status, const QString& error)
{
    m_error = error;
    if (status == m_status) return;
    m_status = status;
    emit statusChanged();
}

QString vx_XmlRows::keyOf(const Row& row) const
{
    // NUL cannot stand in an XML text: the values cannot run into each other
    QString key;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i)->isKey()) key += row.value(i).toString() + QChar(0);
    return key;
}

void vx_XmlRows::replaceAll(QVector<Row> rows)
{
    if (!m_rows.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, m_rows.size() - 1);
        m_rows.clear();
        endRemoveRows();
    }
    if (!rows.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, rows.size() - 1);
        m_rows = std::move(rows);
        endInsertRows();
    }
}

void vx_XmlRows::setRows(QVector<Row> rows)
{
    const int before = m_rows.size();
    bool keyed = false;
    for (const vx_XmlField* field : std::as_const(m_fields)) keyed = keyed || field->isKey();
    if (!keyed) {
        replaceAll(std::move(rows));
        if (m_rows.size() != before) emit countChanged();
        return;
    }
    // A row is kept where the new text has a row of the same keys (as often as it has them): the
    // old rows without one go, the new rows without one come. Kept rows in another order make
    // the list anew.
    QVector<QString> oldKeys, newKeys;
    for (const Row& row : std::as_const(m_rows)) oldKeys << keyOf(row);
    for (const Row& row : std::as_const(rows)) newKeys << keyOf(row);
    auto keptOf = [](const QVector<QString>& keys, const QVector<QString>& others) {
        QHash<QString, int> left;
        for (const QString& key : others) ++left[key];
        QVector<bool> kept(keys.size());
        for (int i = 0; i < keys.size(); ++i) {
            int& n = left[keys.at(i)];
            if (n > 0) {
                kept[i] = true;
                --n;
            }
        }
        return kept;
    };
    const QVector<bool> oldKept = keptOf(oldKeys, newKeys), newKept = keptOf(newKeys, oldKeys);
    QVector<QString> oldOrder, newOrder;
    for (int i = 0; i < oldKeys.size(); ++i)
        if (oldKept.at(i)) oldOrder << oldKeys.at(i);
    for (int i = 0; i < newKeys.size(); ++i)
        if (newKept.at(i)) newOrder << newKeys.at(i);
    if (oldOrder != newOrder) {
        replaceAll(std::move(rows));
        if (m_rows.size() != before) emit countChanged();
        return;
    }
    // the rows that go, from the end so that the places before stay
    for (int end = m_rows.size(); end > 0;) {
        if (oldKept.at(end - 1)) {
            --end;
            continue;
        }
        int first = end - 1;
        while (first > 0 && !oldKept.at(first - 1)) --first;
        beginRemoveRows(QModelIndex(), first, end - 1);
        m_rows.remove(first, end - first);
        endRemoveRows();
        end = first;
    }
    // the rows that come, in the new order: the places before are final
    for (int first = 0; first < rows.size();) {
        if (newKept.at(first)) {
            ++first;
            continue;
        }
        int end = first + 1;
        while (end < rows.size() && !newKept.at(end)) ++end;
        beginInsertRows(QModelIndex(), first, end - 1);
        for (int i = first; i < end; ++i) m_rows.insert(i, rows.at(i));
        endInsertRows();
        first = end;
    }
    // the kept rows whose other fields changed are told
    for (int i = 0; i < rows.size(); ++i) {
        if (!newKept.at(i) || m_rows.at(i) == rows.at(i)) continue;
        m_rows[i] = rows.at(i);
        emit dataChanged(index(i), index(i));
    }
    if (m_rows.size() != before) emit countChanged();
}

QVariantMap vx_XmlRows::get(int index) const
{
    QVariantMap out;
    if (index < 0 || index >= m_rows.size()) return out;
    for (int i = 0; i < m_fields.size(); ++i) out.insert(m_fields.at(i)->name(), m_rows.at(index).value(i));
    return out;
}

int vx_XmlRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows.size(); }

QVariant vx_XmlRows::data(const QModelIndex& index, int role) const
{
    const int field = role - (Qt::UserRole + 1);
    if (!index.isValid() || index.row() >= m_rows.size() || field < 0 || field >= m_fields.size()) return QVariant();
    return m_rows.at(index.row()).value(field);
}

QHash<int, QByteArray> vx_XmlRows::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_fields.size(); ++i) names.insert(Qt::UserRole + 1 + i, m_fields.at(i)->name().toUtf8());
    return names;
}
