/*
 * Builds the login box, then overrides accept: a user name or password holding a control character
 * is refused, the reason is shown in a label hidden until then, and the dialog stays open with the
 * refused box selected.
 */
#include "logindialog.h"

#include "core/app/controlcharacters.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

LoginDialog::LoginDialog(const QString &title, const QString &prompt, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(title);
    auto *text = new QLabel(prompt, this);
    // Plain text, so markup in the prompt shows as typed.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    m_user = new QLineEdit(this);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout;
    form->addRow(u"User name:"_s, m_user);
    form->addRow(u"Password:"_s, m_password);
    m_refusal = new QLabel(this);
    m_refusal->setTextFormat(Qt::PlainText);
    m_refusal->setWordWrap(true);
    m_refusal->hide();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(form);
    layout->addWidget(m_refusal);
    layout->addWidget(buttons);
}

QString LoginDialog::user() const
{
    return m_user->text();
}

QString LoginDialog::password() const
{
    return m_password->text();
}

void LoginDialog::accept()
{
    // The user name is checked first, so when both hold a control character only the user name is
    // reported.
    QLineEdit *refused = holdsControlCharacter(m_user->text())       ? m_user
                         : holdsControlCharacter(m_password->text()) ? m_password
                                                                     : nullptr;
    if (!refused) {
        QDialog::accept();
        return;
    }
    m_refusal->setText(
        u"The %1 holds a control character (such as a line break or a tab), which a login "
        "cannot hold. Type it again."_s.arg(refused == m_user ? u"user name"_s : u"password"_s));
    m_refusal->show();
    // The text wraps: the box grows, at its width, until all of it shows.
    layout()->activate();
    // The box only ever grows: at width 300, a 220-pixel-high box whose wrapped text needs 260
    // becomes 260 high, while a taller box keeps its height.
    resize(width(), std::max(height(), heightForWidth(width())));
    // Selected so the retyped text replaces the refused one.
    refused->selectAll();
    refused->setFocus();
}
