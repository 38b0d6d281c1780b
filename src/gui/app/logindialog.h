#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// Asks for a user name and a password. The prompt is shown as plain text,
// since it may carry a name that came over the network; the password box
// shows no characters. A user name or password holding a control character
// (a pasted line break, a tab) is not taken: the box says so and stays open,
// as such a login would reach a server as more than a login.
class LoginDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginDialog)

public:
    LoginDialog(const QString &title, const QString &prompt, QWidget *parent = nullptr);

    QString user() const;
    QString password() const;
    QLineEdit *userBox() const { return m_user; }
    QLineEdit *passwordBox() const { return m_password; }
    // Why the last OK was not taken; hidden until then.
    QLabel *refusalLabel() const { return m_refusal; }

    void accept() override;

private:
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_refusal = nullptr;
};
