// The designer's own help viewer: the help documents are read inside the
// program, so help opens on every desktop, with or without a web browser.
#pragma once

#include <QUrl>
#include <QWidget>

class QTextBrowser;

namespace orven::designer {

class HelpViewer : public QWidget {
    Q_OBJECT

  public:
    explicit HelpViewer(QWidget* parent = nullptr);

    // Shows the document (a local HTML file) in the one viewer of the
    // window, making it when needed, and brings it to the front. False when
    // the document cannot be read.
    static bool showDocument(const QUrl& url, QWidget* owner);

    // Loads the document; false when it cannot be read.
    bool load(const QUrl& url);
    QTextBrowser* browser() const { return browser_; }

  private:
    QTextBrowser* browser_;
};

}  // namespace orven::designer
