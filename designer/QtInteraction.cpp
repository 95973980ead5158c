/*
 * Carries out the Interaction calls with Qt's standard dialogs, each parented to the window given
 * to setParentWindow and titled with the application's name when the title is empty. Message and
 * question boxes map the Icon and Buttons values onto QMessageBox, and a question whose box closes
 * on anything but Yes, No or Ok reads as No or Cancel. The file dialog repeats until the user
 * cancels, opens a file, or picks a save target that is new or writable. runBusy runs the work on
 * its own thread while a modal progress window keeps a local event loop turning until that thread
 * finishes.
 */
#include "QtInteraction.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QThread>

#include "HelpViewer.h"

namespace orven::designer {

namespace {

// An empty title becomes the application's name, e.g. "" shows
// QCoreApplication::applicationName().
QString shownTitle(const QString& title) {
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

QMessageBox::Icon boxIcon(Icon icon) {
    switch (icon) {
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Critical:
            return QMessageBox::Critical;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

void QtInteraction::message(const QString& title, const QString& text, Icon icon) {
    // Only an Ok button; exec blocks until the box is closed and its result is not used.
    QMessageBox box(boxIcon(icon), shownTitle(title), text, QMessageBox::Ok, parent_);
    box.exec();
}

Answer QtInteraction::question(const QString& title, const QString& text, Buttons buttons,
                               Icon icon) {
    // Buttons::Ok, and any value not tested below, keeps the single Ok button.
    QMessageBox::StandardButtons std = QMessageBox::Ok;
    if (buttons == Buttons::OkCancel) {
        std = QMessageBox::Ok | QMessageBox::Cancel;
    } else if (buttons == Buttons::YesNo) {
        std = QMessageBox::Yes | QMessageBox::No;
    } else if (buttons == Buttons::YesNoCancel) {
        std = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    QMessageBox box(boxIcon(icon), shownTitle(title), text, std, parent_);
    // With three buttons Enter answers No and Escape answers Cancel, so a stray key never answers
    // Yes.
    if (buttons == Buttons::YesNoCancel) {
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::Cancel);
    }
    switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Ok:
            return Answer::Ok;
        default:
            break;
    }
    // Cancel and a box closed without a standard answer land here: a Yes/No box has no Cancel, so
    // it reads as No; every other box reads as Cancel.
    return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
}

std::optional<QString> QtInteraction::inputText(const QString& title, const QString& prompt,
                                                const QString& defaultText) {
    bool ok = false;
    QString text = QInputDialog::getText(parent_, shownTitle(title), prompt, QLineEdit::Normal,
                                         defaultText, &ok);
    // ok is false when the dialog was cancelled, which keeps a cancel apart from an accepted empty
    // text.
    if (!ok) {
        return std::nullopt;
    }
    return text;
}

QString QtInteraction::fileName(const QString& title, FileMode mode, const QString& pattern,
                                const QString& proposed) {
    // The caller's pattern comes first, so it is the filter selected when the dialog opens.
    const QString filter = pattern + ";;" + QObject::tr("All files (*)");
    for (;;) {
        QString chosen = mode == FileMode::Open
                             ? QFileDialog::getOpenFileName(parent_, title, proposed, filter)
                             : QFileDialog::getSaveFileName(parent_, title, proposed, filter);
        // An empty name is a cancelled dialog; a file to open is returned without the write check.
        if (chosen.isEmpty() || mode == FileMode::Open) {
            return chosen;
        }
        QFileInfo info(chosen);
        // A new file, or an existing one that can be written, is accepted; a read-only one is
        // named in a warning and the dialog opens again.
        if (!info.exists() || info.isWritable()) {
            return chosen;
        }
        QMessageBox::warning(parent_, title,
                             chosen + QObject::tr("\nThis file is read-only; choose another."));
    }
}

bool QtInteraction::openDocument(const QUrl& url) {
    // The help documents are shown by the designer itself.
    if (url.isLocalFile() && url.path().endsWith(QLatin1String(".html"))) {
        return HelpViewer::showDocument(url, parent_);
    }
    return QDesktopServices::openUrl(url);
}

bool QtInteraction::startSystemInformation() {
    // Tried in this order; the first one found on the path that starts detached wins, and false
    // means none could be started.
    static const char* const tools[] = {"hardinfo", "kinfocenter", "gnome-system-monitor",
                                        "xfce4-taskmanager"};
    for (const char* tool : tools) {
        QString path = QStandardPaths::findExecutable(QString::fromLatin1(tool));
        if (!path.isEmpty() && QProcess::startDetached(path, {})) {
            return true;
        }
    }
    return false;
}

int QtInteraction::showModal(QDialog& dialog) {
    return dialog.exec();
}

bool QtInteraction::runBusy(const QString& title, const QString& text,
                            const std::function<void()>& work,
                            const std::function<void()>& cancel) {
    // A range of 0 to 0 shows a busy bar with no progress value.
    QProgressDialog progress(text, QObject::tr("Cancel"), 0, 0, parent_);
    progress.setWindowTitle(shownTitle(title));
    progress.setWindowModality(Qt::ApplicationModal);
    // Auto close and auto reset are off, and the window shows at once.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    bool cancelled = false;
    QEventLoop loop;
    // The unique_ptr deletes the thread only after wait below has returned.
    std::unique_ptr<QThread> thread(QThread::create(work));
    // The thread's finished signal ends the local loop, so the window stays as long as the work
    // runs.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&] {
        // The canceled signal is handled once; cancel is not called a second time.
        if (cancelled) {
            return;
        }
        cancelled = true;
        cancel();
        // The window stays until the work has ended.
        progress.setLabelText(QObject::tr("Cancelling..."));
        progress.setCancelButton(nullptr);
        progress.show();
    });
    thread->start();
    progress.show();
    loop.exec();
    // The thread has finished before it is deleted.
    thread->wait();
    // False whenever Cancel was pressed, even if the work had ended by itself meanwhile.
    return !cancelled;
}

}  // namespace orven::designer
