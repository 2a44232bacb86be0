#pragma once
// Stored password keys. New keys are Argon2id strings ("$argon2id$..."); keys of the legacy
// form (base64url of "qjxv:" + password) are still accepted so that old accounts can sign in.

#include <QString>

namespace clinic {

// Argon2id key of the trimmed password.
QString passwordKey(const QString& password);
// True when the trimmed password matches the key, in either form.
bool verifyPasswordKey(const QString& key, const QString& password);
// True when the key is of the legacy form, so it should be replaced after a successful login.
bool isLegacyPasswordKey(const QString& key);
// The legacy form of a password's key; used only to recognise old keys.
QString legacyPasswordKey(const QString& password);
// A key that no password verifies against: an account holding it waits for its first password.
QString unusablePasswordKey();
bool isUnusablePasswordKey(const QString& key);

} // namespace clinic
