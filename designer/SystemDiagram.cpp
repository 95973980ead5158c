/*
 * Builds a layered picture of modules in a QGraphicsScene and lets the user zoom, pan, export it
 * and open a module by double click. setModules gives each module a layer with layers(). It lays
 * out one centred row of boxes per layer, filled with boxText's HTML, then routes request and
 * event arrows through addArrow and records them in arrows_. boxes_ and arrows_ are rebuilt on
 * each setModules call and back boxOf, layerOf and arrows. The file stored as data 0 on each box
 * rectangle is what mouseDoubleClickEvent reads. fitAll, exportPng and exportSvg all work from the
 * scene rect that setModules sets last.
 */
#include "SystemDiagram.h"

#include <QGraphicsPathItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgGenerator>
#include <QWheelEvent>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <functional>

namespace orven::designer {

namespace {

// Scene units. Each module takes a column slot of box width plus gap, so a row of three modules
// spans 3 * 340 = 1020.
constexpr double kBoxWidth = 250;
constexpr double kColumnGap = 90;
constexpr double kRowGap = 110;
constexpr double kMargin = 30;

// Bold module name, then each group in italics with its services indented by two non-breaking
// spaces. A service with a nonempty eventProducer also shows an orange arrow and its
// handledSignal. Every name is HTML-escaped, so markup in a name appears as text.
QString boxText(const ModuleInfo& m) {
    QString html =
        QStringLiteral("<div style='font-size:11pt'><b>%1</b></div>").arg(m.name.toHtmlEscaped());
    for (const GroupInfo& g : m.groups) {
        html += QStringLiteral("<div style='margin-top:3px'><i>%1</i></div>")
                    .arg(g.name.toHtmlEscaped());
        for (const ServiceInfo& s : g.services) {
            QString line = QStringLiteral("&nbsp;&nbsp;%1").arg(s.name.toHtmlEscaped());
            if (!s.eventProducer.isEmpty()) {
                line += QStringLiteral(" <span style='color:#a05000'>&larr; %1</span>")
                            .arg(s.handledSignal.toHtmlEscaped());
            }
            html += QStringLiteral("<div>%1</div>").arg(line);
        }
    }
    return html;
}

// The layer of every module: 0 for a module that requests none of the list,
// otherwise one below the lowest module it requests. A cycle is cut where
// it closes.
std::vector<int> layers(const std::vector<ModuleInfo>& modules) {
    // Maps each name to its position. QHash::insert replaces, so with a duplicate name the last
    // module wins.
    QHash<QString, int> index;
    for (std::size_t i = 0; i < modules.size(); ++i) {
        index.insert(modules[i].name, static_cast<int>(i));
    }
    std::vector<int> layer(modules.size(), -1);
    std::vector<bool> visiting(modules.size(), false);
    // Depth-first search with memoised results. visiting marks the modules on the current path,
    // and meeting one of them again returns -1, so the edge that closes a cycle adds nothing.
    // Example: A requests B and B requests A. visit(A) reaches B, B sees A as visiting and gets
    // layer 0, and A gets layer 1. std::function is needed because the lambda calls itself.
    std::function<int(int)> visit = [&](int i) -> int {
        if (layer[i] >= 0) {
            return layer[i];
        }
        if (visiting[i]) {
            return -1;
        }
        visiting[i] = true;
        int deepest = -1;
        for (const QString& d : modules[i].dependencies) {
            const auto at = index.constFind(d);
            // Names outside the list and a module requesting itself are ignored.
            if (at != index.constEnd() && *at != i) {
                deepest = std::max(deepest, visit(*at));
            }
        }
        visiting[i] = false;
        // A module with no known requests keeps deepest at -1 and so gets layer 0.
        layer[i] = deepest + 1;
        return layer[i];
    };
    for (std::size_t i = 0; i < modules.size(); ++i) {
        visit(static_cast<int>(i));
    }
    return layer;
}

// A line through the points with a head at the last one and the label
// beside its longest part.
void addArrow(QGraphicsScene* scene, const QPolygonF& points, const QColor& colour, bool dashed,
              const QString& label) {
    QPen pen(colour, 2);
    if (dashed) {
        pen.setStyle(Qt::DashLine);
    }
    // Needs at least two points, because points[1] and points[size - 2] are read. route always
    // gives two or four.
    QPainterPath path(points.first());
    QLineF longest(points[0], points[1]);
    for (qsizetype i = 1; i < points.size(); ++i) {
        path.lineTo(points[i]);
        if (QLineF(points[i - 1], points[i]).length() > longest.length()) {
            longest = QLineF(points[i - 1], points[i]);
        }
    }
    // Z value -1 keeps the line behind the boxes, which stay at the default 0.
    scene->addPath(path, pen)->setZValue(-1);
    const QPointF to = points.last();
    // The line runs from the tip back along the last segment. The two corners lie 11 units out at
    // ±π/7 around that direction, so the head opens backwards. The sine is negated because scene y
    // grows downwards while QLineF angles turn counter-clockwise.
    const QLineF line(to, points[points.size() - 2]);
    const double angle = qDegreesToRadians(line.angle());
    const double size = 11;
    auto corner = [&](double turn) {
        return to + QPointF(std::cos(angle + turn) * size, -std::sin(angle + turn) * size);
    };
    QPolygonF head;
    head << to << corner(M_PI / 7) << corner(-M_PI / 7);
    scene->addPolygon(head, QPen(colour), QBrush(colour));
    if (!label.isEmpty()) {
        QGraphicsSimpleTextItem* text = scene->addSimpleText(label);
        text->setBrush(colour);
        // The label sits 6 units right of the middle of the longest segment and is vertically
        // centred on it.
        text->setPos(longest.center() + QPointF(6, -text->boundingRect().height() / 2));
    }
}

}  // namespace

// The scene is created with the view as its parent. ScrollHandDrag gives panning by drag, and
// AnchorUnderMouse keeps the point under the cursor fixed while scaling.
SystemDiagram::SystemDiagram(QWidget* parent) : QGraphicsView(parent) {
    setObjectName(QStringLiteral("SystemDiagram"));
    setScene(new QGraphicsScene(this));
    setRenderHint(QPainter::Antialiasing);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setBackgroundBrush(Qt::white);
}

void SystemDiagram::setModules(const std::vector<ModuleInfo>& modules) {
    // clear() deletes every item, so the Box item pointers go stale; boxes_ is emptied before
    // anything reads it again.
    scene()->clear();
    boxes_.clear();
    arrows_.clear();
    const std::vector<int> layer = layers(modules);
    // Rows are indexed by layer from top to bottom. An empty list gives zero rows, and max_element
    // is never called on an empty vector.
    const int layerCount = modules.empty() ? 0 : *std::max_element(layer.begin(), layer.end()) + 1;
    std::vector<std::vector<int>> rows(static_cast<std::size_t>(layerCount));
    for (std::size_t i = 0; i < modules.size(); ++i) {
        rows[static_cast<std::size_t>(layer[i])].push_back(static_cast<int>(i));
    }
    // Starts at 1 so fullWidth is never zero.
    std::size_t widest = 1;
    for (const auto& row : rows) {
        widest = std::max(widest, row.size());
    }
    const double fullWidth = static_cast<double>(widest) * (kBoxWidth + kColumnGap);
    double top = kMargin;
    boxes_.resize(modules.size());
    for (const auto& row : rows) {
        // Every box in a row shares the height of its tallest text plus 12 (6 of padding on each
        // side).
        double height = 0;
        std::vector<QGraphicsTextItem*> texts;
        for (int i : row) {
            // The texts are measured before any rectangle exists because the row height decides
            // the rectangles. Each text is parented to its box afterwards.
            auto* text = new QGraphicsTextItem;
            text->setHtml(boxText(modules[static_cast<std::size_t>(i)]));
            text->setTextWidth(kBoxWidth - 12);
            height = std::max(height, text->boundingRect().height() + 12);
            texts.push_back(text);
        }
        const double rowWidth = static_cast<double>(row.size()) * (kBoxWidth + kColumnGap);
        // Centres the row within the widest one, with half a gap on each side of each box.
        // Example: one box against a widest row of 3 gives left = 30 + (1020 - 340) / 2 + 45 =
        // 415.
        double left = kMargin + (fullWidth - rowWidth) / 2 + kColumnGap / 2;
        for (std::size_t k = 0; k < row.size(); ++k) {
            const auto i = static_cast<std::size_t>(row[k]);
            auto* rect = scene()->addRect(QRectF(left, top, kBoxWidth, height),
                                          QPen(Qt::black, 1.5), QBrush(QColor(0xe8, 0xf0, 0xfb)));
            // mouseDoubleClickEvent looks for this file under data key 0.
            rect->setData(0, modules[i].file);
            texts[k]->setParentItem(rect);
            // The rectangle item sits at position 0, so its child's coordinates equal scene
            // coordinates; this is why the text is placed at left + 6, top + 6 directly.
            texts[k]->setPos(left + 6, top + 6);
            // boxes_ is indexed like modules, not in row order.
            boxes_[i] = {modules[i].name, modules[i].file, layer[i], rect};
            left += kBoxWidth + kColumnGap;
        }
        top += height + kRowGap;
    }
    // Linear search by name; with duplicate names the first box is returned.
    auto find = [&](const QString& name) -> const Box* {
        for (const Box& b : boxes_) {
            if (b.name == name) {
                return &b;
            }
        }
        return nullptr;
    };
    // Between neighbouring layers an arrow goes straight, requests on the
    // left half of the boxes and events on the right half, so that the two
    // arrows of a pair of modules stay apart. An arrow that passes a layer
    // goes round the boxes: requests on the left, events on the right, each
    // in a lane of its own.
    double leftmost = 0;
    double rightmost = 0;
    for (const Box& b : boxes_) {
        const QRectF r = b.item->rect();
        // The first box seeds both extremes. With no boxes the loop does not run and
        // boxes_.front() is never called.
        leftmost = b.item == boxes_.front().item ? r.left() : std::min(leftmost, r.left());
        rightmost = b.item == boxes_.front().item ? r.right() : std::max(rightmost, r.right());
    }
    int leftLanes = 0;
    int rightLanes = 0;
    // A vertical shift of 30 puts events right of centre and requests left of it. Any layer
    // difference other than 1, including 0, takes the lane route. Each such arrow gets a fresh
    // lane 18 units further out, so the first event lane is at rightmost + 30 and the second at
    // rightmost + 48. The ±10 vertical offset keeps a request and an event at the same box apart.
    auto route = [&](const Box& from, const Box& to, bool event) {
        const QRectF a = from.item->rect();
        const QRectF b = to.item->rect();
        const double shift = event ? 30 : -30;
        QPolygonF points;
        if (std::abs(from.layer - to.layer) == 1) {
            // Up when the target box lies wholly above the source. The arrow then leaves the top
            // edge of the source and reaches the bottom edge of the target.
            const bool up = b.bottom() <= a.top();
            points << QPointF(a.center().x() + shift, up ? a.top() : a.bottom())
                   << QPointF(b.center().x() + shift, up ? b.bottom() : b.top());
        } else {
            const double lane =
                event ? rightmost + 30 + 18 * rightLanes++ : leftmost - 30 - 18 * leftLanes++;
            const double ay = a.center().y() + (event ? 10 : -10);
            const double by = b.center().y() + (event ? 10 : -10);
            points << QPointF(event ? a.right() : a.left(), ay) << QPointF(lane, ay)
                   << QPointF(lane, by) << QPointF(event ? b.right() : b.left(), by);
        }
        return points;
    };
    // Each listed dependency draws its own arrow, so a name listed twice draws two. Requests to
    // unknown modules and to the module itself are skipped.
    for (const ModuleInfo& m : modules) {
        const Box* self = find(m.name);
        for (const QString& d : m.dependencies) {
            const Box* other = find(d);
            if (other == nullptr || other == self) {
                continue;
            }
            arrows_.push_back({m.name, d, ArrowKind::Request, QString()});
            addArrow(scene(), route(*self, *other, false), QColor(0x1f, 0x4e, 0x9a), false,
                     QString());
        }
        // Groups the handled signals by producer, and the producers list keeps the order they were
        // first seen in. The result is one dashed arrow per producer, running from producer to
        // handler, labelled with its signals joined by commas.
        QHash<QString, QStringList> signalsFrom;
        QStringList producers;
        for (const auto& [producer, signal] : m.handled) {
            if (!producers.contains(producer)) {
                producers << producer;
            }
            signalsFrom[producer] << signal;
        }
        for (const QString& producer : producers) {
            const Box* other = find(producer);
            if (other == nullptr || other == self) {
                continue;
            }
            const QString label = signalsFrom[producer].join(QStringLiteral(", "));
            arrows_.push_back({producer, m.name, ArrowKind::Event, label});
            addArrow(scene(), route(*other, *self, true), QColor(0xc0, 0x60, 0x00), true, label);
        }
    }
    // The legend sits at the left edge of the boxes, 12 units above the first row. It is left out
    // when nothing is drawn.
    if (!boxes_.empty()) {
        QGraphicsSimpleTextItem* legend = scene()->addSimpleText(QStringLiteral(
            "Solid blue: requests (requester to provider).  Dashed orange: beta events and "
            "notifications (producer to handler)."));
        legend->setBrush(QColor(0x55, 0x55, 0x55));
        legend->setPos(leftmost, kMargin - legend->boundingRect().height() - 12);
    }
    // Computed last so the legend, labels and lanes all fall inside the rect, with the margin
    // added on every side.
    scene()->setSceneRect(
        scene()->itemsBoundingRect().adjusted(-kMargin, -kMargin, kMargin, kMargin));
}

// The box in scene coordinates, or an empty rect for an unknown name. With duplicate names the
// first box is returned.
QRectF SystemDiagram::boxOf(const QString& module) const {
    for (const Box& b : boxes_) {
        if (b.name == module) {
            return b.item->rect();
        }
    }
    return {};
}

// -1 for an unknown name.
int SystemDiagram::layerOf(const QString& module) const {
    for (const Box& b : boxes_) {
        if (b.name == module) {
            return b.layer;
        }
    }
    return -1;
}

// A step that would leave the range 0.1 to 8 is dropped whole rather than clamped. At zoom 6, a
// factor of 1.44 would give 8.64, so the zoom stays at 6.
void SystemDiagram::zoomBy(double factor) {
    const double next = zoom() * factor;
    if (next < 0.1 || next > 8) {
        return;
    }
    scale(factor, factor);
}

// Only shrinks to fit, never enlarges beyond 1. Example: a scene of 2000 x 1000 in a viewport of
// 800 x 600 gives min(0.4, 0.6) = 0.4. It does nothing while the viewport is under 10 pixels wide,
// for instance before the view is shown.
void SystemDiagram::fitAll() {
    resetTransform();
    const QRectF all = scene()->sceneRect();
    if (all.isEmpty() || viewport()->width() < 10) {
        return;
    }
    const double factor = std::min(
        1.0, std::min(viewport()->width() / all.width(), viewport()->height() / all.height()));
    scale(factor, factor);
    centerOn(all.center());
}

bool SystemDiagram::exportPng(const QString& path) {
    const QRectF all = scene()->sceneRect();
    // Twice the scene size in pixels, for a sharper image.
    QImage image((all.size() * 2).toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        scene()->render(&painter, QRectF(QPointF(0, 0), image.size()), all);
    }
    return image.save(path, "PNG");
}

bool SystemDiagram::exportSvg(const QString& path) {
    const QRectF all = scene()->sceneRect();
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(all.size().toSize());
    // The view box starts at the origin with the scene's size, and render maps the scene rect onto
    // it.
    svg.setViewBox(QRectF(QPointF(0, 0), all.size()));
    svg.setTitle(QStringLiteral("System diagram"));
    QPainter painter;
    if (!painter.begin(&svg)) {
        return false;
    }
    scene()->render(&painter, QRectF(QPointF(0, 0), all.size()), all);
    return painter.end();
}

void SystemDiagram::wheelEvent(QWheelEvent* event) {
    // One wheel notch is 120 units, and integer division turns smaller deltas into 0, which keeps
    // the default scrolling. Two notches zoom by 1.2² = 1.44; one notch back zooms by 1/1.2.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    zoomBy(std::pow(1.2, steps));
    event->accept();
}

void SystemDiagram::mouseDoubleClickEvent(QMouseEvent* event) {
    // Walks up from the item under the cursor so that a click on a box's text finds the
    // rectangle's data. Arrows and labels carry no file and fall through to the base handler.
    for (QGraphicsItem* item = itemAt(event->position().toPoint()); item != nullptr;
         item = item->parentItem()) {
        const QString file = item->data(0).toString();
        if (!file.isEmpty()) {
            emit moduleActivated(file);
            event->accept();
            return;
        }
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}

}  // namespace orven::designer
