/*
 * Builds the sender text in two stages: attributionLabel normalises the e-mail and decides whether
 * a name adds anything, and personFromEmail makes one from the address when the account supplies
 * none. isOwner and personFromEmail rely on the address arriving trimmed and lower-cased.
 */
#include "services/app/attribution.h"

#include <QRegularExpression>

namespace corvane::services {

namespace {

bool isOwner(const QString& email, const models::AccountMe& me) {
    const auto& ownerEmail = me.ownerEmail();
    // A known owner address decides alone; the owner-login flag counts only without one.
    if (ownerEmail && !ownerEmail->isEmpty()) return ownerEmail->toLower() == email;
    return me.isOwnerLogin() && me.email().toLower() == email;
}

}  // namespace

QString personFromEmail(const QString& lowerCasedEmail) {
    static const QRegularExpression separators(QStringLiteral("[._\\-+]+"));
    const qsizetype at = lowerCasedEmail.indexOf(QLatin1Char('@'));
    const QString local = at > 0 ? lowerCasedEmail.left(at) : lowerCasedEmail;
    // Empty parts are skipped so that piece[0] exists.
    QStringList pieces = local.split(separators, Qt::SkipEmptyParts);
    for (QString& piece : pieces) piece[0] = piece[0].toUpper();
    return pieces.join(QLatin1Char(' '));
}

QString attributionLabel(const QString& senderEmail, const QString& label, const std::optional<models::AccountMe>& me) {
    const QString trimmedLabel = label.trimmed();
    const QString email = senderEmail.trimmed().toLower();
    if (email.isEmpty()) return trimmedLabel;
    if (me && isOwner(email, *me)) return trimmedLabel;

    QString name;
    if (me && me->email().toLower() == email && me->name() && !me->name()->isEmpty())
        name = *me->name();
    else
        name = personFromEmail(email);

    if (name.isEmpty()) return trimmedLabel;
    if (trimmedLabel.isEmpty()) return name;
    // "Front Desk" from front.desk@x stays as it is; "Desk 2" from night.shift@x becomes "Desk 2 ·
    // Night Shift".
    if (trimmedLabel.toLower() == name.toLower()) return trimmedLabel;
    return trimmedLabel + QStringLiteral(" \u00b7 ") + name;
}

}  // namespace corvane::services
