// Small widgets that the designer's windows share.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSizePolicy>
#include <utility>

class QGridLayout;
class QHBoxLayout;
class QLineEdit;

namespace orven::designer {

// A new widget carrying its design name as objectName; the further
// arguments go to its constructor (named<QLabel>("Label1", caption, parent)).
template <class W, class... Args>
W* named(const char* name, Args&&... args) {
    auto* widget = new W(std::forward<Args>(args)...);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A control that keeps its place in the layout while it is hidden, so the
// controls around it never move under the user's cursor.
inline void keepPlaceWhenHidden(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

// A push button with its design name and caption.
inline QPushButton* namedButton(QWidget* parent, const char* name, const char* caption) {
    return named<QPushButton>(name, QString::fromLatin1(caption), parent);
}

// A button of a dialog: named, and not pressed by the Enter key unless it
// is made the default.
inline QPushButton* dialogButton(QWidget* parent, const char* name, const char* caption) {
    QPushButton* button = namedButton(parent, name, caption);
    button->setAutoDefault(false);
    return button;
}

// The OK and Cancel buttons of an input dialog at the right edge of a row;
// OK is the default button, neither is pressed by the Enter key otherwise.
// The caller connects them.
struct OkCancelRow {
    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* row;
};
OkCancelRow okCancelRow(QWidget* parent, const char* okName = "OKButton",
                        const char* cancelName = "CancelButton");

// A line edit with its design name in column 1 of row `row` of a grid,
// its label in column 0.
QLineEdit* addField(QGridLayout* grid, int row, const char* label, const char* name,
                    QWidget* parent);

// A label that reports a left click.
class ClickableLabel : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;
  signals:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A plain text box with a maximum length (0: no limit); text beyond the
// limit is cut off as it is typed or pasted.
class TextBox : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit TextBox(QWidget* parent = nullptr);
    void setMaxLength(int length);
    int maxLength() const { return maxLength_; }
    QString text() const { return toPlainText(); }
    void setText(const QString& text);

  private:
    void enforceLimit();
    int maxLength_ = 0;
};

// A list of the directories of one directory: the entry "..", then its
// subdirectories. A double click enters the directory of the entry.
class DirectoryList : public QListWidget {
    Q_OBJECT
  public:
    explicit DirectoryList(QWidget* parent = nullptr);
    // The directory whose subdirectories are listed.
    QString path() const { return path_; }
    bool setPath(const QString& path);
    // The highlighted entry as a full path, or the listed directory when
    // nothing is highlighted.
    QString selectedEntry() const;
  signals:
    void pathChanged(const QString& path);

  private:
    QString entryPath(const QListWidgetItem* item) const;
    QString path_;
};

}  // namespace orven::designer
