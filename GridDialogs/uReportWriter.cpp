#include "uReportWriter.h"

#include "dataset.h"
#include "datetime.h"
#include "field.h"
#include "uGridDialogsCommon.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTextStream>

namespace {

QList<const db::Field *> reportedFields(const db::DataSet *dataSet)
{
    QList<const db::Field *> fields;
    for (int i = 0; i < dataSet->fieldCount(); ++i) {
        const db::Field *f = dataSet->field(i);
        if (f->isVisible() && !f->fieldName().isEmpty()
            && f->fieldName().compare(gd::MarkFieldName, Qt::CaseInsensitive) != 0)
            fields << f;
    }
    return fields;
}

bool isMarked(const db::DataSet *dataSet)
{
    const db::Field *mark = dataSet->findField(gd::MarkFieldName);
    return mark && mark->asString() == QLatin1String("+");
}

QString oneLine(QString text)
{
    return text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
}

// The two layouts share the walk over the records; each writes its own pieces.
class Layout
{
public:
    virtual ~Layout() = default;
    virtual void head() = 0;
    virtual void parentSection(const QList<const db::Field *> &fields) = 0;
    virtual void childSection(const QList<const db::Field *> &fields) = 0;
    virtual void row(const QList<const db::Field *> &fields) = 0;
    virtual void tail() = 0;
};

class HtmlLayout : public Layout
{
public:
    HtmlLayout(QTextStream &out, const TReportContent &c) : m_out(out), m_c(c) {}
    void head() override
    {
        const QDateTime now = QDateTime::currentDateTime();
        line(QStringLiteral("<HTML> <HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
                            "<TITLE></TITLE></HEAD><BODY><CENTER>"));
        line(QStringLiteral("<CENTRE><FONT color=\"556B2F\" color=#ffffff size=\"+2\"><B>") + esc(m_c.Caption)
             + QStringLiteral("</B></FONT></centre>"));
        line(QStringLiteral("</TABLE>"));
        line(QStringLiteral("<Table width=\"100%\"><tr><TD align='right'><B><FONT color=\"556B2F\">") + esc(m_c.TimeWord)
             + QStringLiteral(" / ") + esc(m_c.DateWord) + QStringLiteral(": </b></font>")
             + rtl::formatDateTime(u"t", now) + QStringLiteral(" / ") + rtl::formatDateTime(u"ddddd", now)
             + QStringLiteral("</tr></table>"));
    }
    void parentSection(const QList<const db::Field *> &fields) override
    {
        line(QStringLiteral("</table>"));
        line(QStringLiteral("<Center><H3><B><FONT color=\"556B2F\"><hr color=\"556B2F\">") + esc(m_c.ParentTitle)
             + QStringLiteral("</font></b></h3></CENTER>"));
        line(QStringLiteral("<TABLE border=1 cellpadding=2 cellspascing=0 width='100%'>"));
        titles(fields);
    }
    void childSection(const QList<const db::Field *> &fields) override
    {
        line(QStringLiteral("</table>"));
        line(QStringLiteral("<Center><H3><B><FONT color=\"556B2F\">") + esc(m_c.ChildTitle)
             + QStringLiteral("</font></b></h3></CENTER>"));
        line(QStringLiteral("<TABLE border=5 width='100%' cellpadding=2 cellspascing=0>"));
        titles(fields);
    }
    void row(const QList<const db::Field *> &fields) override
    {
        line(QStringLiteral("<TR>"));
        for (const db::Field *f : fields) {
            const QString value = gd::DisplayText(f);
            line(value.trimmed().isEmpty() ? QStringLiteral("<TD bgColor=#f7f7e7><FONT size=2><BR></FONT></TD>")
                                           : QStringLiteral("<TD bgColor=#f7f7e7><FONT size=2>") + esc(value)
                                                 + QStringLiteral("</FONT></TD>"));
        }
        line(QStringLiteral("</tr>"));
    }
    void tail() override
    {
        line(QStringLiteral("</table><P>"));
        line(QStringLiteral("<hr color=\"556B2F\">"));
    }

private:
    static QString esc(const QString &text) { return text.toHtmlEscaped(); }
    void line(const QString &text) { m_out << text << "\r\n"; }
    void titles(const QList<const db::Field *> &fields)
    {
        line(QStringLiteral("<TR>"));
        QString cells;
        for (const db::Field *f : fields)
            cells += QStringLiteral("<TH bgColor=#cccc99><B><FONT color=#336699 size=2>") + esc(f->displayLabel())
                     + QStringLiteral("</B></FONT>");
        line(cells);
        line(QStringLiteral("</tr>"));
    }

    QTextStream &m_out;
    const TReportContent &m_c;
};

class TextLayout : public Layout
{
public:
    TextLayout(QTextStream &out, const TReportContent &c) : m_out(out), m_c(c) {}
    void head() override { line(m_c.Caption); }
    void parentSection(const QList<const db::Field *> &fields) override { section(m_c.ParentTitle, fields); }
    void childSection(const QList<const db::Field *> &fields) override { section(m_c.ChildTitle, fields); }
    void row(const QList<const db::Field *> &fields) override
    {
        QString text;
        for (const db::Field *f : fields)
            text += oneLine(gd::DisplayText(f)) + QLatin1Char('\t');
        line(text);
    }
    void tail() override {}

private:
    void line(const QString &text) { m_out << text << "\r\n"; }
    void section(const QString &title, const QList<const db::Field *> &fields)
    {
        line(QString());
        line(title);
        QString text;
        for (const db::Field *f : fields)
            text += oneLine(f->displayLabel()) + QLatin1Char('\t');
        line(text);
    }

    QTextStream &m_out;
    const TReportContent &m_c;
};

// The next parent record to write from the current one on (itself included).
bool seekWritable(db::DataSet *parent, bool onlyMarked)
{
    while (!parent->isEof()) {
        if (!onlyMarked || isMarked(parent))
            return true;
        parent->next();
    }
    return false;
}

} // namespace

QString ReportFileName(const QString &AEntered, const QString &ACaption, TReportFormat AFormat)
{
    static const QStringList extensions = {QStringLiteral(".html"), QStringLiteral(".txt"), QStringLiteral(".xls")};
    const QString entered = AEntered.trimmed();
    const QFileInfo info(entered);
    QString base = entered.isEmpty() ? QString() : info.completeBaseName();
    if (base.isEmpty())
        base = ACaption;
    base.replace(QLatin1Char(' '), QLatin1Char('_'));
    const QString folder = entered.contains(QLatin1Char('/')) ? info.path() + QLatin1Char('/') : QString();
    return folder + base + extensions.value(AFormat, extensions.first());
}

void WriteReport(QTextStream &AOut, const TReportContent &AContent, TReportFormat AFormat)
{
    std::unique_ptr<Layout> layout;
    if (AFormat == rfHtml)
        layout = std::make_unique<HtmlLayout>(AOut, AContent);
    else
        layout = std::make_unique<TextLayout>(AOut, AContent);
    const auto parentFields = reportedFields(AContent.Parent);
    const auto childFields = AContent.Child ? reportedFields(AContent.Child) : QList<const db::Field *>();
    layout->head();
    db::DataSet *parent = AContent.Parent;
    parent->first();
    if (!AContent.Child && !parent->isEmpty())
        layout->parentSection(parentFields);
    while (!parent->isEmpty() && seekWritable(parent, AContent.OnlyMarked)) {
        if (AContent.Child)
            layout->parentSection(parentFields);
        layout->row(parentFields);
        if (AContent.Child) {
            layout->childSection(childFields);
            for (AContent.Child->first(); !AContent.Child->isEof() && !AContent.Child->isEmpty(); AContent.Child->next())
                layout->row(childFields);
        }
        parent->next();
    }
    layout->tail();
}
