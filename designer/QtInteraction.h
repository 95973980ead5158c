// The interaction with the user through Qt's standard dialogs.
#pragma once

#include <QPointer>
#include <QWidget>

#include "Interaction.h"

namespace orven::designer {

// The Interaction used with real Qt windows: each call blocks its caller until the user answers,
// and runBusy keeps events flowing while it waits.
class QtInteraction : public Interaction {
  public:
    // Message boxes and file dialogs are parented to this window.
    void setParentWindow(QWidget* parent) { parent_ = parent; }

    void message(const QString& title, const QString& text, Icon icon) override;
    Answer question(const QString& title, const QString& text, Buttons buttons, Icon icon) override;
    std::optional<QString> inputText(const QString& title, const QString& prompt,
                                     const QString& defaultText) override;
    QString fileName(const QString& title, FileMode mode, const QString& pattern,
                     const QString& proposed = QString()) override;
    bool openDocument(const QUrl& url) override;
    bool startSystemInformation() override;
    int showModal(QDialog& dialog) override;
    bool runBusy(const QString& title, const QString& text, const std::function<void()>& work,
                 const std::function<void()>& cancel) override;

  private:
    // A QPointer turns null when the window is destroyed, so later boxes open without a parent
    // instead of with a deleted one.
    QPointer<QWidget> parent_;
};

}  // namespace orven::designer
