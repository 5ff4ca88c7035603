// The pages' lists read from the small XML texts the controller hands them ("currentJob" "targets",
// the expert settings, the custom information, the target templates): one row per element a path
// selects, one role per field of the row. The text is read at once, on the thread that sets it.
// Qt's XmlListModel read such texts on a query thread of its own at the lowest priority the
// system knows: on a busy machine the thread got next to no processor, and the end of the
// program waited for its query for minutes. Here nothing is left to wait for when the window
// goes, and no thread runs below the others.
//
// The pages write (module VxLists 1.0):
//     XmlRows {
//         xml: currentJob.targets
//         query: "/targets/target"
//         XmlField { name: "name"; query: "name/string()"; isKey: true }
//         XmlField { name: "index"; query: "index/number()" }
//         XmlField { name: "current"; query: "boolean(@current)" }
//     }
// The row path is absolute, element names joined by "/". A field reads a child element's text
// ("a/b/string()": all text inside the first such element, "" where there is none), its number
// ("a/number()": a number, NaN for a text that is none, "" where there is none) or whether the
// row element has an attribute ("boolean(@name)"). The values follow the XPath rules of those
// queries, with one departure: a line end in a text (CR LF, or a lone CR such as "&#13;" gives)
// is one line feed, as the pages break lines. They are not always those Qt's XmlListModel, the
// pages' earlier reader, gave: it differed in a number of cases, among them the carriage return,
// and the pages do not depend on its values. A reload keeps the rows whose key fields are
// unchanged (their delegates stay and are told of changed values); without key fields every row
// is made anew.
#pragma once

#include <QAbstractListModel>
#include <QQmlListProperty>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariant>
#include <QVector>

class vx_XmlField : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(bool isKey READ isKey WRITE setIsKey NOTIFY changed)

public:
    using QObject::QObject;

    QString name() const { return m_name; }
    void setName(const QString& name);
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    bool isKey() const { return m_isKey; }
    void setIsKey(bool isKey);

signals:
    void changed();

private:
    QString m_name;
    QString m_query;
    bool m_isKey = false;
};

class vx_XmlRows : public QAbstractListModel, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString xml READ xml WRITE setXml NOTIFY xmlChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QQmlListProperty<vx_XmlField> roles READ roles)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_CLASSINFO("DefaultProperty", "roles")

public:
    // The values of XmlListModel's status, which the pages and their tests compare with.
    enum Status
    {
        Null, // no text
        Ready,
        Loading, // never: the text is read when it is set
        Error, // a text that is no XML document, or a query of another form
    };
    Q_ENUM(Status)

    explicit vx_XmlRows(QObject* parent = nullptr);

    QString xml() const { return m_xml; }
    void setXml(const QString& xml);
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    QQmlListProperty<vx_XmlField> roles();
    int count() const { return m_rows.size(); }
    Status status() const { return m_status; }

    // What is wrong with the text or a query; empty unless the status is Error.
    Q_INVOKABLE QString errorString() const { return m_error; }
    // The fields of a row by name; empty for a row that is not there.
    Q_INVOKABLE QVariantMap get(int index) const;
    // Reads the text anew.
    Q_INVOKABLE void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void classBegin() override;
    void componentComplete() override;

signals:
    void xmlChanged();
    void queryChanged();
    void countChanged();
    void statusChanged();

private:
    using Row = QVector<QVariant>;

    static void appendField(QQmlListProperty<vx_XmlField>* list, vx_XmlField* field);
    static int fieldCount(QQmlListProperty<vx_XmlField>* list);
    static vx_XmlField* fieldAt(QQmlListProperty<vx_XmlField>* list, int index);
    static void clearFields(QQmlListProperty<vx_XmlField>* list);

    // Puts the rows in place of the present ones (see the note above on keys).
    void setRows(QVector<Row> rows);
    void replaceAll(QVector<Row> rows);
    QString keyOf(const Row& row) const;
    void setStatus(Status status, const QString& error);

    QString m_xml;
    QString m_query;
    QList<vx_XmlField*> m_fields;
    QVector<Row> m_rows;
    Status m_status = Null;
    QString m_error;
    // false while QML sets the properties of a new list: it is read once, when all are set
    bool m_complete = true;
};
