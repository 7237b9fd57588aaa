#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

// The shapes of an SVG file written by QSvgGenerator, each with the stroke and fill of the group
// around it, so a test can count curves and cells by their colour.
struct SvgShape {
    QString element; // path, rect, polyline, text, ...
    QString stroke;
    QString fill;
    int points = 0; // for a path: its M and L commands
    QString text;
};

struct SvgShapes {
    bool valid = false;
    QString error;
    QList<SvgShape> shapes;

    int count(const QString& element, const QString& stroke = {}, const QString& fill = {}, int points = -1) const
    {
        int n = 0;
        for (const SvgShape& s : shapes)
            n += s.element == element && (stroke.isEmpty() || s.stroke == stroke) && (fill.isEmpty() || s.fill == fill)
                    && (points < 0 || s.points == points)
                ? 1
                : 0;
        return n;
    }
    QStringList texts() const
    {
        QStringList all;
        for (const SvgShape& s : shapes)
            if (s.element == "text")
                all << s.text;
        return all;
    }
};

inline SvgShapes ReadSvgShapes(const QByteArray& svg)
{
    SvgShapes result;
    QXmlStreamReader xml(svg);
    QList<QPair<QString, QString>> groups { { "none", "none" } };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto a = xml.attributes();
            const QString stroke = a.hasAttribute("stroke") ? a.value("stroke").toString() : groups.back().first;
            const QString fill = a.hasAttribute("fill") ? a.value("fill").toString() : groups.back().second;
            if (xml.name() == QLatin1String("g")) {
                groups.append({ stroke, fill });
                continue;
            }
            SvgShape shape { xml.name().toString(), stroke, fill, 0, {} };
            if (shape.element == "path") {
                const QString d = a.value("d").toString();
                shape.points = int(d.count('M') + d.count('L'));
            }
            if (shape.element == "text")
                shape.text = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            result.shapes.append(shape);
        } else if (xml.isEndElement() && xml.name() == QLatin1String("g")) {
            groups.removeLast();
        }
    }
    result.valid = !xml.hasError();
    result.error = xml.errorString();
    return result;
}

// Cells of a month profile are the rectangles filled with a plain colour other than the page's
// white and the grey of a year without shares.
inline int ProfileCells(const SvgShapes& svg)
{
    int n = 0;
    for (const SvgShape& s : svg.shapes)
        n += s.element == "rect" && s.fill.startsWith('#') && s.fill != "#ffffff" && s.fill != "#eeeeee" ? 1 : 0;
    return n;
}

// The inline SVG documents of a page, in page order.
inline QList<QByteArray> SvgBlocks(const QByteArray& html)
{
    QList<QByteArray> blocks;
    qsizetype from = 0;
    while ((from = html.indexOf("<svg", from)) >= 0) {
        const qsizetype end = html.indexOf("</svg>", from);
        if (end < 0)
            break;
        blocks << html.mid(from, end + 6 - from);
        from = end;
    }
    return blocks;
}
