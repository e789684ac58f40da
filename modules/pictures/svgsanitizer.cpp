#include "svgsanitizer.h"

#include <QHash>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <vector>

namespace imaging {

namespace {

const QString SvgNamespace = QStringLiteral("http://www.w3.org/2000/svg");
const QString XlinkNamespace = QStringLiteral("http://www.w3.org/1999/xlink");
const QString XmlNamespace = QStringLiteral("http://www.w3.org/XML/1998/namespace");

// Far past what a drawn avatar holds, short of what would keep the renderer busy for long.
constexpr int MaxDepth = 64;
constexpr int MaxElements = 100000;
// Elements drawn once every <use> is followed to what it shows: a chain of uses that each show
// the last one ten times would multiply past any budget with a few dozen elements.
constexpr qint64 MaxDrawnElements = 200000;
// How far uses may lead from one to the next before the next is dropped.
constexpr int MaxLinkDepth = 256;

struct ElementRule
{
    const char *name;
    // The element written out instead: a link's children are kept as a plain group.
    const char *writtenAs;
    // Its text is part of the drawing (or of the style sheet).
    bool keepsText;
};

// What draws shapes, text and gradients, and the structure around them. Everything else
// (pictures, foreign content, scripts, animation, SVG fonts, metadata) goes with its children.
constexpr ElementRule ElementRules[] = {
    {"svg", "svg", false},
    {"g", "g", false},
    {"a", "g", false},
    {"switch", "switch", false},
    {"defs", "defs", false},
    {"symbol", "symbol", false},
    {"use", "use", false},
    {"path", "path", false},
    {"rect", "rect", false},
    {"circle", "circle", false},
    {"ellipse", "ellipse", false},
    {"line", "line", false},
    {"polyline", "polyline", false},
    {"polygon", "polygon", false},
    {"text", "text", true},
    {"tspan", "tspan", true},
    {"textArea", "textArea", true},
    {"tbreak", "tbreak", false},
    {"linearGradient", "linearGradient", false},
    {"radialGradient", "radialGradient", false},
    {"stop", "stop", false},
    {"solidColor", "solidColor", false},
    {"style", "style", true},
};

// Presentation properties: kept as attributes and as declarations of a style attribute.
const char *const PresentationProperties[] = {"fill", "fill-opacity", "fill-rule", "stroke",
    "stroke-width", "stroke-opacity", "stroke-linecap", "stroke-linejoin", "stroke-miterlimit",
    "stroke-dasharray", "stroke-dashoffset", "opacity", "color", "display", "visibility",
    "font-family", "font-size", "font-weight", "font-style", "font-variant", "text-anchor",
    "vector-effect", "stop-color", "stop-opacity", "solid-color", "solid-opacity"};

// Geometry and structure; none of them names anything outside the document.
const char *const GeometryAttributes[]
    = {"id", "class", "transform", "x", "y", "width", "height", "x1", "y1", "x2", "y2", "cx", "cy",
        "r", "rx", "ry", "fx", "fy", "d", "points", "offset", "gradientUnits", "gradientTransform",
        "spreadMethod", "viewBox", "preserveAspectRatio", "version", "baseProfile"};

const ElementRule *ruleFor(QStringView name)
{
    for (const ElementRule &rule : ElementRules)
        if (name == QLatin1StringView(rule.name))
            return &rule;
    return nullptr;
}

bool isPresentationProperty(QStringView name)
{
    return std::any_of(std::begin(PresentationProperties), std::end(PresentationProperties),
        [&](const char *property) { return name == QLatin1StringView(property); });
}

bool isKeptAttribute(QStringView name)
{
    return isPresentationProperty(name)
        || std::any_of(std::begin(GeometryAttributes), std::end(GeometryAttributes),
            [&](const char *attribute) { return name == QLatin1StringView(attribute); });
}

// A value whose every url(...) points inside the document. Backslashes, which CSS reads as
// escapes that could spell "url" another way, are refused outright.
bool refersInsideOnly(QStringView value)
{
    if (value.contains(u'\\'))
        return false;
    const QString lower = value.toString().toLower();
    for (qsizetype at = lower.indexOf(u"url("); at >= 0; at = lower.indexOf(u"url(", at + 4)) {
        qsizetype next = at + 4;
        while (next < lower.size()
            && (lower[next].isSpace() || lower[next] == u'"' || lower[next] == u'\''))
            ++next;
        if (next >= lower.size() || lower[next] != u'#')
            return false;
    }
    return true;
}

// A style sheet with no at-rule (@import, @font-face) and no reference outside the document.
bool isInsideStyleSheet(QStringView sheet)
{
    return !sheet.contains(u'@') && refersInsideOnly(sheet);
}

// The declarations of a style attribute that set presentation properties from inside the
// document, the others left out.
QString keptDeclarations(QStringView style)
{
    QStringList kept;
    for (QStringView declaration : style.split(u';')) {
        const qsizetype colon = declaration.indexOf(u':');
        if (colon < 0)
            continue;
        const QString property = declaration.left(colon).trimmed().toString().toLower();
        const QStringView value = declaration.mid(colon + 1).trimmed();
        if (isPresentationProperty(property) && !value.isEmpty() && !value.contains(u'@')
            && refersInsideOnly(value))
            kept.append(property + u':' + value.toString());
    }
    return kept.join(u';');
}

// The id that a reference names when it points inside the document ("#id"); empty otherwise.
QString localId(QStringView reference)
{
    const QStringView trimmed = reference.trimmed();
    if (trimmed.size() < 2 || trimmed[0] != u'#')
        return {};
    const QStringView id = trimmed.mid(1);
    const bool plain = std::all_of(id.begin(), id.end(), [](QChar c) {
        return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.' || c == u':';
    });
    return plain ? id.toString() : QString();
}

struct Node
{
    // Empty for a piece of text.
    QString name;
    QString text;
    std::vector<std::pair<QString, QString>> attributes;
    QString id;
    // The element a use shows or a gradient takes its stops from, by id.
    QString link;
    std::vector<int> children;
    bool dropped = false;
};

bool isGradient(const Node &node)
{
    return node.name == u"linearGradient" || node.name == u"radialGradient";
}

class Sanitizer
{
public:
    bool read(const QByteArray &document);
    bool resolveLinks();
    std::optional<QByteArray> write() const;

private:
    bool readElement(const QXmlStreamReader &reader, const ElementRule &rule);
    qint64 drawnElements(int index, int linkDepth);
    void writeNode(QXmlStreamWriter &writer, int index) const;

    std::vector<Node> m_nodes;
    std::vector<int> m_open;
    QHash<QString, int> m_ids;
    // Per node, while counting what uses draw: 0 not seen, 1 being counted, 2 counted.
    std::vector<char> m_state;
    std::vector<qint64> m_drawn;
};

bool Sanitizer::read(const QByteArray &document)
{
    // The reader takes the encoding from the byte-order mark or the declaration, and refuses one
    // it cannot decode. It never loads an external entity or document type.
    QXmlStreamReader reader(document);
    reader.setEntityExpansionLimit(0);
    int elements = 0;
    int depth = 0;
    // Above zero inside an element that is dropped with everything in it.
    int skipped = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Entities are the one thing a document type adds here: expanded, they multiply
            // text, and external ones name files.
            if (!reader.entityDeclarations().isEmpty()
                || reader.text().contains(u"<!ENTITY", Qt::CaseInsensitive))
                return false;
            break;
        case QXmlStreamReader::EntityReference:
            return false;
        case QXmlStreamReader::StartElement: {
            if (++elements > MaxElements || ++depth > MaxDepth)
                return false;
            if (skipped > 0) {
                ++skipped;
                break;
            }
            const bool svgElement
                = reader.namespaceUri().isEmpty() || reader.namespaceUri() == SvgNamespace;
            const ElementRule *rule = svgElement ? ruleFor(reader.name()) : nullptr;
            if (m_nodes.empty() && (!rule || reader.name() != u"svg"))
                return false;
            if (!rule) {
                skipped = 1;
                break;
            }
            if (!readElement(reader, *rule))
                return false;
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            if (skipped > 0)
                --skipped;
            else
                m_open.pop_back();
            break;
        case QXmlStreamReader::Characters: {
            if (skipped > 0 || m_open.empty())
                break;
            Node &parent = m_nodes[size_t(m_open.back())];
            const ElementRule *rule = ruleFor(parent.name);
            if (!rule || !rule->keepsText)
                break;
            if (!parent.children.empty()
                && m_nodes[size_t(parent.children.back())].name.isEmpty()) {
                m_nodes[size_t(parent.children.back())].text += reader.text();
                break;
            }
            Node text;
            text.text = reader.text().toString();
            const int index = int(m_nodes.size());
            m_nodes.push_back(std::move(text));
            m_nodes[size_t(m_open.back())].children.push_back(index);
            break;
        }
        default:
            // The declaration, comments and processing instructions (style sheets among them)
            // are left out.
            break;
        }
    }
    return !reader.hasError() && !m_nodes.empty();
}

bool Sanitizer::readElement(const QXmlStreamReader &reader, const ElementRule &rule)
{
    Node node;
    node.name = QString::fromLatin1(rule.writtenAs);
    const bool links = node.name == u"use" || isGradient(node);
    for (const QXmlStreamAttribute &attribute : reader.attributes()) {
        const QStringView name = attribute.name();
        const QStringView value = attribute.value();
        if (attribute.namespaceUri() == XlinkNamespace
            || (attribute.namespaceUri().isEmpty() && name == u"href")) {
            if (links && name == u"href")
                node.link = localId(value);
        } else if (attribute.namespaceUri() == XmlNamespace) {
            if (name == u"space" && (value == u"preserve" || value == u"default"))
                node.attributes.emplace_back(QStringLiteral("xml:space"), value.toString());
        } else if (!attribute.namespaceUri().isEmpty()) {
            continue;
        } else if (name == u"id") {
            // The first element of an id is the one every reference finds.
            if (!m_ids.contains(value.toString()) && !localId(u'#' + value.toString()).isEmpty()) {
                node.id = value.toString();
                m_ids.insert(node.id, int(m_nodes.size()));
            }
        } else if (name == u"style") {
            const QString declarations = keptDeclarations(value);
            if (!declarations.isEmpty())
                node.attributes.emplace_back(name.toString(), declarations);
        } else if (name == u"type") {
            // A style sheet in a language other than CSS is not read.
            if (node.name == u"style" && value != u"text/css")
                node.dropped = true;
        } else if (isKeptAttribute(name) && refersInsideOnly(value)) {
            node.attributes.emplace_back(name.toString(), value.toString());
        }
    }
    const int index = int(m_nodes.size());
    if (!m_open.empty())
        m_nodes[size_t(m_open.back())].children.push_back(index);
    m_nodes.push_back(std::move(node));
    m_open.push_back(index);
    return true;
}

// Elements drawn by the node and what it shows through uses, each use followed at most as deep
// as MaxLinkDepth; a use that would show itself, directly or through others, is dropped.
qint64 Sanitizer::drawnElements(int index, int linkDepth)
{
    if (m_state[size_t(index)] == 2)
        return m_drawn[size_t(index)];
    m_state[size_t(index)] = 1;
    qint64 drawn = 1;
    // A copy: the counts below do not change the children, but keep clear of the vector.
    const std::vector<int> children = m_nodes[size_t(index)].children;
    for (int child : children)
        drawn += drawnElements(child, linkDepth + 1);
    Node &node = m_nodes[size_t(index)];
    if (node.name == u"use") {
        const int target = node.link.isEmpty() ? -1 : m_ids.value(node.link, -1);
        if (target < 0 || m_state[size_t(target)] == 1 || linkDepth >= MaxLinkDepth)
            node.dropped = true;
        else
            drawn += drawnElements(target, linkDepth + 1);
    }
    drawn = std::min(drawn, MaxDrawnElements + 1);
    m_state[size_t(index)] = 2;
    m_drawn[size_t(index)] = drawn;
    return drawn;
}

bool Sanitizer::resolveLinks()
{
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        Node &node = m_nodes[i];
        if (node.name == u"style") {
            QString sheet;
            for (int child : node.children)
                sheet += m_nodes[size_t(child)].text;
            if (!isInsideStyleSheet(sheet))
                node.dropped = true;
        }
        // A gradient takes its stops from one before it only, so that no chain of them loops.
        if (isGradient(node) && !node.link.isEmpty()) {
            const int target = m_ids.value(node.link, -1);
            if (target < 0 || size_t(target) >= i || !isGradient(m_nodes[size_t(target)]))
                node.link.clear();
        }
    }
    m_state.assign(m_nodes.size(), 0);
    m_drawn.assign(m_nodes.size(), 0);
    return drawnElements(0, 0) <= MaxDrawnElements;
}

std::optional<QByteArray> Sanitizer::write() const
{
    QByteArray output;
    QXmlStreamWriter writer(&output);
    writer.writeStartDocument();
    writeNode(writer, 0);
    writer.writeEndDocument();
    // Text that UTF-8 cannot hold (a lone surrogate from a UTF-16 document) fails the writer,
    // which then leaves broken markup behind.
    if (writer.hasError())
        return std::nullopt;
    return output;
}

void Sanitizer::writeNode(QXmlStreamWriter &writer, int index) const
{
    const Node &node = m_nodes[size_t(index)];
    if (node.dropped)
        return;
    if (node.name.isEmpty()) {
        writer.writeCharacters(node.text);
        return;
    }
    writer.writeStartElement(node.name);
    if (index == 0) {
        writer.writeDefaultNamespace(SvgNamespace);
        writer.writeNamespace(XlinkNamespace, QStringLiteral("xlink"));
    }
    if (!node.id.isEmpty())
        writer.writeAttribute(QStringLiteral("id"), node.id);
    for (const auto &[name, value] : node.attributes)
        writer.writeAttribute(name, value);
    if (!node.link.isEmpty())
        writer.writeAttribute(XlinkNamespace, QStringLiteral("href"), u'#' + node.link);
    for (int child : node.children)
        writeNode(writer, child);
    writer.writeEndElement();
}

} // namespace

std::optional<QByteArray> sanitizeSvg(const QByteArray &document)
{
    Sanitizer sanitizer;
    if (!sanitizer.read(document) || !sanitizer.resolveLinks())
        return std::nullopt;
    return sanitizer.write();
}

} // namespace imaging
