/*
 * Shared helpers for the designer's widget tests: clicks sent as real mouse events wherever the
 * button can take them, row selection in list widgets, the answer to the name-and-description
 * dialog, and the DesignerTest fixture. SetUp prepares PATH, settings and options, prepareWorkDir
 * copies the test data into the temporary directory and enters it, start builds and shows the main
 * form, and TearDown destroys the form before returning to the earlier working directory. A dialog
 * opened by a menu action is answered by a handler queued on ui_ before the action is triggered,
 * because the dialog opens inside the trigger.
 */
#include "DesignerFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "Widgets.h"

namespace orven::designer::test {

namespace {

// Copies a directory tree depth first and stops at the first failure, leaving what was already
// copied. A missing source gives false, and so does an existing target file, since QFile::copy
// does not overwrite.
bool copyTree(const QString& from, const QString& to) {
    QDir source(from);
    if (!source.exists() || !QDir().mkpath(to)) {
        return false;
    }
    for (const QFileInfo& entry :
         source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() ? !copyTree(entry.filePath(), target)
                          : !QFile::copy(entry.filePath(), target)) {
            return false;
        }
    }
    return true;
}

}  // namespace

void click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    // A disabled button would ignore the click, so the test fails here rather than at a later
    // check.
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString() << " is disabled";
    // Lay out what was just shown, so that the click lands on the button.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (button->isVisible() && !button->rect().isEmpty()) {
        // Check boxes and option buttons react only on their indicator and
        // caption, which stand at their left.
        const QRect r = button->rect();
        // Checkable buttons that are not push buttons are hit near their left edge, at x = min(8,
        // width / 2): a 100 by 20 check box is clicked at (8, 10). All other buttons are clicked
        // at their centre.
        const QPoint at = button->isCheckable() && qobject_cast<QPushButton*>(button) == nullptr
                              ? QPoint(qMin(8, r.width() / 2), r.height() / 2)
                              : r.center();
        QTest::mouseClick(button, Qt::LeftButton, {}, at);
    } else {
        // A hidden or zero-sized button cannot receive a mouse event, so it is clicked directly.
        button->click();
    }
}

void acceptNameDialog(QDialog& dialog, const QString& name, const QString& description) {
    EXPECT_EQ(dialog.objectName(), QStringLiteral("Dialog_namedescr"));
    auto* text1 = control<QLineEdit>(&dialog, QStringLiteral("Text1"));
    auto* text2 = control<TextBox>(&dialog, QStringLiteral("RichTextBox2"));
    // Without the two fields the dialog is rejected, so the test goes on instead of waiting on it.
    if (text1 == nullptr || text2 == nullptr) {
        dialog.reject();
        return;
    }
    text1->setText(name);
    text2->setText(description);
    click(control<QAbstractButton>(&dialog, QStringLiteral("OKButton")));
}

QStringList items(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        out << list->item(i)->text();
    }
    return out;
}

namespace {
// Pending events are processed and the item scrolled into view first, so the centre of its
// rectangle lies inside the viewport.
QPoint rowCentre(QListWidget* list, int row) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    list->scrollToItem(list->item(row));
    return list->visualItemRect(list->item(row)).center();
}
}  // namespace

void clickRow(QListWidget* list, int row) {
    ASSERT_LT(row, list->count());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, row));
}

// A single click first, then the double click at the same point.
void doubleClickRow(QListWidget* list, int row) {
    ASSERT_LT(row, list->count());
    const QPoint at = rowCentre(list, row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Sets the current row and the selection directly, with no mouse events, so no click signal is
// emitted; clickRow goes through the viewport instead.
void selectRow(QListWidget* list, int row) {
    ASSERT_GE(row, 0);
    ASSERT_LT(row, list->count());
    list->setCurrentRow(row);
    list->item(row)->setSelected(true);
}

void selectText(QListWidget* list, const QString& text) {
    const QStringList all = items(list);
    const qsizetype row = all.indexOf(text);
    // On a miss the message lists every item, joined with '|'.
    ASSERT_GE(row, 0) << "no item " << text.toStdString() << " in " << all.join("|").toStdString();
    selectRow(list, static_cast<int>(row));
}

void DesignerTest::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    // Remembered for TearDown, since prepareWorkDir changes the working directory.
    previousDir_ = QDir::currentPath();
    const QByteArray path = qgetenv("PATH");
    // The tools directory is prepended only once; the check keeps PATH from growing when many
    // tests run in one process.
    if (!path.contains(ORVEN_TOOLS_DIR)) {
        qputenv("PATH", QByteArray(ORVEN_TOOLS_DIR) + ":" + path);
    }
    QSettings().clear();  // no recent files or directories of an earlier test
    options_ = std::make_unique<MainForm::Options>();
    // No splash delay, so start returns without waiting.
    options_->splashMilliseconds = 0;
}

void DesignerTest::TearDown() {
    // The form is destroyed first, then the working directory is restored.
    form_.reset();
    QDir::setCurrent(previousDir_);
}

void DesignerTest::prepareWorkDir(bool withExternals, bool withCatalogue) {
    ASSERT_TRUE(copyTree(QStringLiteral(ORVEN_SOURCE_DIR "/data"), dir_.path()));
    if (!withCatalogue) {
        // Without the catalogue, the copied nonportable.cps is removed.
        ASSERT_TRUE(QFile::remove(file(QStringLiteral("nonportable.cps"))));
    }
    if (withExternals) {
        ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("externals")));
    }
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    // start uses the flag to prepare the default directory only when the test did not prepare one
    // itself.
    prepared_ = true;
}

bool DesignerTest::start() {
    if (!prepared_) {
        prepareWorkDir();
    }
    // The form is shown only when startUp succeeds, and the result is returned for
    // ASSERT_TRUE(start()).
    form_ = std::make_unique<MainForm>(ui_, *options_);
    const bool ok = form_->startUp();
    if (ok) {
        form_->show();
    }
    return ok;
}

QString DesignerTest::file(const QString& name) const {
    return QDir(dir_.path()).filePath(name);
}

QAction* DesignerTest::action(const QString& name) const {
    QAction* a = form_->findChild<QAction*>(name);
    // A missing action is recorded as a failure, and null is returned.
    EXPECT_NE(a, nullptr) << "no menu entry " << name.toStdString();
    return a;
}

void DesignerTest::newModule(const QString& name, const QString& description) {
    // The handler is queued before the menu action because the dialog opens inside trigger.
    ui_.handleDialog([=](QDialog& d) { acceptNameDialog(d, name, description); });
    action(QStringLiteral("FileMenu_new"))->trigger();
}

void DesignerTest::addGroup(const QString& name, const QString& description) {
    ui_.handleDialog([=](QDialog& d) { acceptNameDialog(d, name, description); });
    action(QStringLiteral("EditMenu_addGroup"))->trigger();
}

void DesignerTest::addService(const QString& group, const QString& name,
                              const QString& description) {
    // The new service goes into the group selected in List_Groups.
    selectText(ctl<QListWidget>(QStringLiteral("List_Groups")), group);
    ui_.handleDialog([=](QDialog& d) { acceptNameDialog(d, name, description); });
    action(QStringLiteral("EditMenu_newserv"))->trigger();
}

void DesignerTest::selectService(const QString& group, const QString& service) {
    selectText(ctl<QListWidget>(QStringLiteral("List_Groups")), group);
    selectText(ctl<QListWidget>(QStringLiteral("List_Services")), service);
}

void DesignerTest::setAuthor(const QString& author) {
    ui_.handleDialog([=](QDialog& d) {
        control<QLineEdit>(&d, QStringLiteral("Text_au"))->setText(author);
        click(control<QAbstractButton>(&d, QStringLiteral("Command_update")));
        click(control<QAbstractButton>(&d, QStringLiteral("CloseButton")));
    });
    // Command_geninfo opens the dialog answered by the handler queued above.
    click(ctl<QAbstractButton>(QStringLiteral("Command_geninfo")));
}

void DesignerTest::saveAs(const QString& path) {
    ui_.answerFile(path);
    action(QStringLiteral("FileMenu_save"))->trigger();
}

QStringList DesignerTest::takeBoxes() {
    QStringList boxes = ui_.boxes();
    // Clearing drops every recorded call, so each box is returned only once.
    ui_.clearCalls();
    return boxes;
}

void DesignerTest::expectScriptDone() {
    // Fails when scripted answers were left over or dialogs went unanswered, and lists the
    // unanswered ones.
    EXPECT_TRUE(ui_.scriptConsumed()) << "scripted answers were left";
    EXPECT_TRUE(ui_.unanswered().isEmpty()) << ui_.unanswered().join("\n").toStdString();
}

}  // namespace orven::designer::test
