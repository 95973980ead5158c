// The base of the designer's small dialogs: a dialog with a hidden result
// flag (a check box, by default named "Check1") that its opener reads after
// the modal show. "Hiding" the dialog keeps its controls for the opener.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QPushButton;
class QLabel;
class QLayout;
class QHBoxLayout;
class QListWidget;
class QVBoxLayout;

namespace orven::designer {

class Routines;

class FlagDialog : public QDialog {
    Q_OBJECT
  public:
    FlagDialog(Routines& routines, QWidget* parent, const QString& name, const QString& caption,
               const QString& flagName = QStringLiteral("Check1"));
    int flag() const { return flag_->isChecked() ? 1 : 0; }
    void setFlag(int value) { flag_->setChecked(value != 0); }

  protected:
    // Sets the flag and hides the dialog.
    void hideWith(int value);
    QPushButton* button(const QString& name, const QString& caption);
    // A row of buttons pushed to the right edge of the dialog.
    static QHBoxLayout* rightAlignedRow(std::initializer_list<QPushButton*> buttons);
    // The OK and Cancel buttons of an input dialog (named okName and
    // cancelName) at the right edge of a row: OK is the default button and
    // runs onOk, Cancel closes the dialog with flag 0.
    QHBoxLayout* okCancelRow(const char* okName, const char* cancelName,
                             const std::function<void()>& onOk);
    // The scaffold of a picker: a header label (named headerName) over a
    // list (named listName), OK ("OKButton") and Cancel ("CancelButton") at
    // the bottom right closing the dialog with flag 1 and 0.
    struct PickerParts {
        QLabel* header;
        QListWidget* list;
    };
    PickerParts buildPicker(const QString& headerName, const QString& listName);
    // The "Accept Wizard" ("OKButton") and "Dismiss Wizard" ("CancelButton")
    // buttons of a wizard at the right edge, closing it with flag 1 and 0.
    QHBoxLayout* wizardButtons();
    // The scaffold of a list dialog: a count label ("Label_number") over
    // the list (named listName) with its buttons at the right, the last one
    // (the closing button) apart at the bottom; a double click in the list
    // and the closing button accept the dialog. The buttons are given as
    // {name, caption} and come back in that order; what goes below the list
    // is added to the returned layout.
    struct ListParts {
        QLabel* count;
        QListWidget* list;
        std::vector<QPushButton*> buttons;
        QVBoxLayout* layout;
    };
    ListParts buildList(const QString& listName,
                        std::initializer_list<std::pair<const char*, const char*>> buttons);
    Routines& routines_;

  private:
    QCheckBox* flag_;
};

}  // namespace orven::designer
