/*
 * Makes and checks stored password keys, telling their forms apart by the text itself: the
 * Argon2id prefix, the fixed unusable marker, or other non-empty text not starting with a dollar
 * sign, which is taken as legacy. verifyPasswordKey picks its check by that form, and
 * passwordKeyNeedsRehash tells whether a key that passed should be made again with passwordKey.
 * Passwords are trimmed both when a key is made and when it is checked, so the two must change
 * together.
 */
#include "core/auth/password_key.h"

#include <QByteArray>

#include <sodium.h>

#include <mutex>
#include <stdexcept>

namespace clinic {

namespace {

const char* const kArgonPrefix = "$argon2id$";
const char* const kUnusable = "!unset";
// Today's hashing cost. A key made with less is replaced at its next login.
const unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
const size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

// call_once counts a call that throws as not done, so a failed initialisation is tried again at
// the next use.
void ensureSodium()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium could not be initialised");
    });
}

} // namespace

// Spaces at the ends do not count: seven letters and a trailing space are refused.
bool isLongEnoughPassword(const QString& password)
{
    return password.trimmed().size() >= kMinPasswordLength;
}

QString passwordKey(const QString& password)
{
    ensureSodium();
    const QByteArray bytes = password.trimmed().toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                              kOpsLimit, kMemLimit, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

QString legacyPasswordKey(const QString& password)
{
    const QByteArray bytes = QByteArray("qjxv:") + password.trimmed().toUtf8();
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

QString passwordInLegacyKey(const QString& key)
{
    if (!isLegacyPasswordKey(key))
        return QString();
    // Without the abort flag Qt skips characters outside the alphabet, and malformed text could
    // still decode.
    const auto decoded = QByteArray::fromBase64Encoding(key.toLatin1(), QByteArray::Base64UrlEncoding
                                                                             | QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray marker("qjxv:");
    if (!decoded || !decoded.decoded.startsWith(marker))
        return QString();
    return QString::fromUtf8(decoded.decoded.mid(marker.size()));
}

bool isLegacyPasswordKey(const QString& key)
{
    return !key.isEmpty() && !key.startsWith(QLatin1Char('$')) && !isUnusablePasswordKey(key);
}

bool passwordKeyNeedsRehash(const QString& key)
{
    if (isLegacyPasswordKey(key))
        return true;
    if (!key.startsWith(QLatin1String(kArgonPrefix)))
        return false;
    ensureSodium();
    const QByteArray stored = key.toLatin1();
    // Nonzero covers a cost that differs from today's in either direction, and also a string that
    // cannot be parsed.
    return crypto_pwhash_str_needs_rehash(stored.constData(), kOpsLimit, kMemLimit) != 0;
}

QString unusablePasswordKey()
{
    return QString::fromLatin1(kUnusable);
}

bool isUnusablePasswordKey(const QString& key)
{
    return key == QLatin1String(kUnusable);
}

bool verifyPasswordKey(const QString& key, const QString& password)
{
    if (key.startsWith(QLatin1String(kArgonPrefix))) {
        ensureSodium();
        const QByteArray stored = key.toLatin1();
        const QByteArray bytes = password.trimmed().toUtf8();
        return crypto_pwhash_str_verify(stored.constData(), bytes.constData(),
                                        static_cast<unsigned long long>(bytes.size())) == 0;
    }
    if (isLegacyPasswordKey(key))
        return key == legacyPasswordKey(password);
    return false;
}

} // namespace clinic
