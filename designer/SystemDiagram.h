// The system diagram of an application: a box per module (its name, groups
// and services), an arrow from a module to every module it requests, a
// dashed arrow from the producer of a handled beta event or notification to
// its handler; the boxes stand in layers, every module below the modules it
// requests. Wheel zooms, dragging pans, a double click on a box asks for the
// module to be opened.
#pragma once

#include <QGraphicsView>
#include <QString>
#include <vector>

#include "OrvenTool.h"

class QGraphicsRectItem;

namespace orven::designer {

class SystemDiagram : public QGraphicsView {
    Q_OBJECT
  public:
    enum class ArrowKind { Request, Event };
    struct Arrow {
        QString from;
        QString to;
        ArrowKind kind;
        QString label;
    };

    explicit SystemDiagram(QWidget* parent = nullptr);

    // Draws the modules anew. Arrows to modules outside the list are left out.
    void setModules(const std::vector<ModuleInfo>& modules);

    // What is drawn, for the tests and the window.
    QRectF boxOf(const QString& module) const;
    int layerOf(const QString& module) const;
    const std::vector<Arrow>& arrows() const { return arrows_; }
    double zoom() const { return transform().m11(); }

    void zoomBy(double factor);
    void fitAll();
    // The whole diagram as a picture; false when the file cannot be written.
    bool exportPng(const QString& path);
    bool exportSvg(const QString& path);

  signals:
    void moduleActivated(const QString& file);

  protected:
    void wheelEvent(QWheelEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    struct Box {
        QString name;
        QString file;
        int layer = 0;
        QGraphicsRectItem* item = nullptr;
    };
    std::vector<Box> boxes_;
    std::vector<Arrow> arrows_;
};

}  // namespace orven::designer
