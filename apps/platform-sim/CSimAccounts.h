#pragma once

#include <json/json.h>

#include <optional>
#include <string>
#include <vector>

namespace PyrandelSim {

// The user accounts the simulator accepts, from a small JSON file:
// {"accounts":[{"userName":"admin","passwordHash":"pbkdf2-sha256$...","userId":"1"}, ...]}.
// A hand-written entry may carry "password" in the clear instead of "passwordHash".
// Thread-safe after Load (read-only).
class CSimAccounts
{
public:
    struct SAccount
    {
        std::string m_strUserName;
        std::string m_strUserId;
        std::string m_strPasswordHash; // empty when the file holds the password in the clear
        std::string m_strPlainPassword;
    };

    // Reads strPath; when it does not exist, writes it with the demo accounts (hashed, mode 0600).
    // Returns false with a reason when the file exists but cannot be read or is not an accounts file.
    // Entries that cannot be used are skipped with a line on stderr.
    bool Load(const std::string& strPath, std::string& strError);

    // The account whose name and password match; the password check runs even for an unknown
    // name so the answer time does not tell which names exist.
    std::optional<SAccount> Authenticate(const std::string& strUserName, const std::string& strPassword) const;

    size_t Count() const { return m_vecAccounts.size(); }

private:
    static Json::Value DemoFile();
    static bool WriteNewFile(const std::string& strPath, const std::string& strText, std::string& strError);
    bool ReadAccounts(const Json::Value& root, const std::string& strPath, std::string& strError);
    static bool PasswordMatches(const SAccount& account, const std::string& strPassword);

    std::vector<SAccount> m_vecAccounts;
    std::string m_strDummyHash;
};

} // namespace PyrandelSim
