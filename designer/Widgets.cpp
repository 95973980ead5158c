/*
 * Builds the widgets the designer's windows share: an OK/Cancel row, labelled grid fields, a label
 * that reports clicks, a plain text box with a length cap and a list for browsing directories.
 * TextBox enforces its cap from its own textChanged signal. DirectoryList rebuilds itself from
 * path_ through setPath, and entryPath turns any entry back into a full path.
 */
#include "Widgets.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace orven::designer {

OkCancelRow okCancelRow(QWidget* parent, const char* okName, const char* cancelName) {
    OkCancelRow parts;
    // dialogButton turns auto-default off, so after setDefault only OK answers the Enter key.
    parts.ok = dialogButton(parent, okName, "OK");
    parts.cancel = dialogButton(parent, cancelName, "Cancel");
    parts.ok->setDefault(true);
    parts.row = new QHBoxLayout;
    // The stretch pushes both buttons to the right edge of the row.
    parts.row->addStretch();
    parts.row->addWidget(parts.ok);
    parts.row->addWidget(parts.cancel);
    return parts;
}

QLineEdit* addField(QGridLayout* grid, int row, const char* label, const char* name,
                    QWidget* parent) {
    auto* edit = named<QLineEdit>(name, parent);
    grid->addWidget(new QLabel(QString::fromLatin1(label), parent), row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A click counts only when the left button is released inside the label while it is enabled;
    // the base handler runs first either way.
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->pos())) {
        emit clicked();
    }
}

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent) {
    // Ties the limit to every change, typed or pasted.
    connect(this, &QPlainTextEdit::textChanged, this, &TextBox::enforceLimit);
}

void TextBox::setMaxLength(int length) {
    // A negative length becomes 0, meaning no limit. Lowering the limit cuts the current text at
    // once.
    maxLength_ = length < 0 ? 0 : length;
    enforceLimit();
}

void TextBox::setText(const QString& text) {
    setPlainText(maxLength_ > 0 ? text.left(maxLength_) : text);
}

// setPlainText emits textChanged again and re-enters this method, which then returns because the
// text fits. The cursor is clamped to the limit: with a limit of 5 and the cursor at 8, it ends at
// 5.
void TextBox::enforceLimit() {
    if (maxLength_ <= 0) {
        return;
    }
    const QString t = toPlainText();
    if (t.size() <= maxLength_) {
        return;
    }
    QTextCursor cursor = textCursor();
    int position = qMin(cursor.position(), maxLength_);
    setPlainText(t.left(maxLength_));
    cursor = textCursor();
    cursor.setPosition(position);
    setTextCursor(cursor);
}

DirectoryList::DirectoryList(QWidget* parent) : QListWidget(parent) {
    // Entering a directory that cannot be read does nothing, because setPath refuses it.
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { setPath(entryPath(item)); });
}

bool DirectoryList::setPath(const QString& path) {
    QFileInfo info(path);
    // A refused path leaves the list and path_ unchanged.
    if (path.isEmpty() || !info.isDir() || !info.isReadable()) {
        return false;
    }
    QDir dir(info.absoluteFilePath());
    path_ = QDir::cleanPath(dir.absolutePath());
    clear();
    // The root has no parent entry.
    if (!dir.isRoot()) {
        addItem(QStringLiteral(".."));
    }
    for (const QString& name :
         dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        addItem(name);
    }
    // Emitted on every success, even when the same directory is set again.
    emit pathChanged(path_);
    return true;
}

QString DirectoryList::entryPath(const QListWidgetItem* item) const {
    if (item == nullptr) {
        return path_;
    }
    // The parent is taken from path_ itself, not from a listed name.
    if (item->text() == QLatin1String("..")) {
        return QFileInfo(path_).dir().absolutePath();
    }
    return QDir(path_).filePath(item->text());
}

QString DirectoryList::selectedEntry() const {
    const QList<QListWidgetItem*> items = selectedItems();
    return entryPath(items.isEmpty() ? nullptr : items.front());
}

}  // namespace orven::designer
