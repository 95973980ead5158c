/*
 * Answers the Interaction calls from queued, scripted answers. Each call is first stored in order
 * and passed to onCall, then takes the next answer from its own queue. An empty queue records the
 * call as unanswered and gives a cancel-like result. Dialogs are really shown and handed to a
 * queued handler; runBusy really runs the work on a thread and asks an optional predicate whether
 * to cancel it.
 */
#include "ScriptedInteraction.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <memory>

namespace orven::designer {

void ScriptedInteraction::record(Call call) {
    calls_.push_back(call);
    // onCall gets the stored copy, after it has been added to the calls.
    if (onCall) {
        onCall(calls_.back());
    }
}

// Only message and question boxes, each as "title|text".
QStringList ScriptedInteraction::boxes() const {
    QStringList out;
    for (const Call& c : calls_) {
        if (c.kind == Kind::Message || c.kind == Kind::Question) {
            out << c.title + "|" + c.text;
        }
    }
    return out;
}

void ScriptedInteraction::message(const QString& title, const QString& text, Icon icon) {
    record({Kind::Message, title, text, icon, Buttons::Ok, FileMode::Open, {}});
}

Answer ScriptedInteraction::question(const QString& title, const QString& text, Buttons buttons,
                                     Icon icon) {
    record({Kind::Question, title, text, icon, buttons, FileMode::Open, {}});
    if (answers_.empty()) {
        unanswered_ << "question: " + text;
        // The same fallback as a real box closed with Escape: No for Yes/No, otherwise Cancel.
        return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
    Answer a = answers_.front();
    answers_.pop_front();
    return a;
}

std::optional<QString> ScriptedInteraction::inputText(const QString& title, const QString& prompt,
                                                      const QString& defaultText) {
    record(
        {Kind::Input, title, prompt, Icon::None, Buttons::OkCancel, FileMode::Open, defaultText});
    if (inputs_.empty()) {
        unanswered_ << "input: " + prompt;
        return std::nullopt;
    }
    const std::pair<bool, QString> a = inputs_.front();
    inputs_.pop_front();
    // A false first member stands for a cancelled input dialog.
    if (!a.first) {
        return std::nullopt;
    }
    return std::optional<QString>(a.second);
}

QString ScriptedInteraction::fileName(const QString& title, FileMode mode, const QString& pattern,
                                      const QString& proposed) {
    record({Kind::File, title, pattern, Icon::None, Buttons::OkCancel, mode, proposed});
    // Queued producers come before the fixed names; each is used once, in order.
    if (!fileProducers_.empty()) {
        auto producer = fileProducers_.front();
        fileProducers_.pop_front();
        return producer();
    }
    if (files_.empty()) {
        unanswered_ << "file: " + title;
        return {};
    }
    QString a = files_.front();
    files_.pop_front();
    return a;
}

bool ScriptedInteraction::openDocument(const QUrl& url) {
    record({Kind::Document, {}, url.toString(), Icon::None, Buttons::Ok, FileMode::Open, {}});
    return documentResult_;
}

bool ScriptedInteraction::startSystemInformation() {
    record({Kind::SystemInfo, {}, {}, Icon::None, Buttons::Ok, FileMode::Open, {}});
    return systemInfoResult_;
}

int ScriptedInteraction::showModal(QDialog& dialog) {
    record({Kind::Dialog,
            dialog.windowTitle(),
            dialog.objectName(),
            Icon::None,
            Buttons::Ok,
            FileMode::Open,
            {}});
    // Without a handler the dialog is rejected and reports Rejected.
    if (dialogs_.empty()) {
        unanswered_ << "dialog: " + dialog.objectName();
        dialog.reject();
        return dialog.result();
    }
    DialogHandler handler = std::move(dialogs_.front());
    dialogs_.pop_front();
    // The result starts as Rejected, so a handler that closes the dialog without accepting it
    // gives a rejection; showing it lets the visibility check below see whether it was closed.
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    handler(dialog);
    // A dialog the handler left open is recorded as unanswered and rejected.
    if (dialog.isVisible()) {
        unanswered_ << "dialog left open: " + dialog.objectName();
        dialog.reject();
    }
    return dialog.result();
}

bool ScriptedInteraction::runBusy(const QString& title, const QString& text,
                                  const std::function<void()>& work,
                                  const std::function<void()>& cancel) {
    record({Kind::Busy, title, text, Icon::None, Buttons::Ok, FileMode::Open, {}});
    // The cancel predicate applies to this run only: it is moved out and cleared.
    std::function<bool()> when = std::move(cancelBusy_);
    cancelBusy_ = nullptr;
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->start();
    bool cancelled = false;
    // Waits in 20 ms slices and processes events between them; the first time the predicate
    // returns true, cancel is called, and never again.
    while (!thread->wait(QDeadlineTimer(20))) {
        QCoreApplication::processEvents();
        if (!cancelled && when && when()) {
            cancelled = true;
            cancel();
        }
    }
    // One more pass delivers the events posted just before the work ended.
    QCoreApplication::processEvents();
    return !cancelled;
}

}  // namespace orven::designer
