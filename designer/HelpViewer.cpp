/*
 * Shows local HTML help in its own top-level window, with Back, Forward and Close above a text
 * browser whose history signals enable the buttons. showDocument reuses the viewer found among the
 * owner's children by object name, or makes one, and calls load, which accepts only a readable
 * local file. If loading fails, the viewer is closed and the delete-on-close attribute then
 * deletes it.
 */
#include "HelpViewer.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace orven::designer {

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpViewer"));
    // Closing deletes the widget, so a closed viewer is gone and showDocument makes a new one next
    // time.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* back = new QPushButton(QStringLiteral("Back"), this);
    back->setObjectName(QStringLiteral("HelpBack"));
    back->setShortcut(QKeySequence::Back);
    auto* forward = new QPushButton(QStringLiteral("Forward"), this);
    forward->setObjectName(QStringLiteral("HelpForward"));
    forward->setShortcut(QKeySequence::Forward);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("HelpClose"));
    close->setShortcut(QKeySequence::Close);
    bar->addWidget(back);
    bar->addWidget(forward);
    bar->addStretch();
    bar->addWidget(close);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpText"));
    // Pages on the web go to the desktop's browser; the help's own pages
    // stay here.
    browser_->setOpenExternalLinks(true);
    layout->addLayout(bar);
    layout->addWidget(browser_, 1);
    // Both start disabled; the browser's history signals enable them once there is a page to go
    // back or forward to.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(browser_, &QTextBrowser::sourceChanged, this,
            [this] { setWindowTitle(browser_->documentTitle() + " - Help"); });
    resize(820, 640);
}

bool HelpViewer::load(const QUrl& url) {
    const QFileInfo file(url.toLocalFile());
    if (!url.isLocalFile() || !file.isFile() || !file.isReadable()) {
        return false;
    }
    // Relative links and images in the page are looked up in the file's own directory.
    browser_->setSearchPaths({file.absolutePath()});
    browser_->setSource(url);
    // A file that loads but yields no text still counts as a failure.
    return !browser_->toPlainText().isEmpty();
}

bool HelpViewer::showDocument(const QUrl& url, QWidget* owner) {
    HelpViewer* viewer =
        owner != nullptr ? owner->findChild<HelpViewer*>(QStringLiteral("HelpViewer")) : nullptr;
    if (viewer == nullptr) {
        viewer = new HelpViewer(owner);
    }
    if (!viewer->load(url)) {
        viewer->close();
        return false;
    }
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return true;
}

}  // namespace orven::designer
