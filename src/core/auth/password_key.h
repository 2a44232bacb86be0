#pragma once
// Stored password keys. New keys are Argon2id strings ("$argon2id$..."); keys of the legacy
// form (base64url of "qjxv:" + password) are still accepted so that old accounts can sign in.

#include <QString>

namespace clinic {

// The fewest characters a new password may have (after trimming).
inline constexpr int kMinPasswordLength = 8;
// True when the trimmed password is long enough to be stored as a new password.
bool isLongEnoughPassword(const QString& password);

// Argon2id key of the trimmed password.
QString passwordKey(const QString& password);
// True when the trimmed password matches the key, in either form.
bool verifyPasswordKey(const QString& key, const QString& password);
// True when the key is of the legacy form, so it should be replaced after a successful login.
bool isLegacyPasswordKey(const QString& key);
// True when a key that verified should be replaced at this login: a legacy key, or an Argon2id
// key made with weaker parameters than passwordKey() uses today.
bool passwordKeyNeedsRehash(const QString& key);
// The legacy form of a password's key; used only to recognise old keys.
QString legacyPasswordKey(const QString& password);
// The password a legacy key holds (the legacy form is not a hash); "" for any other key.
QString passwordInLegacyKey(const QString& key);
// A key that no password verifies against: an account holding it waits for its first password.
QString unusablePasswordKey();
bool isUnusablePasswordKey(const QString& key);

} // namespace clinic
