/*
 * Keeps the simulator's login accounts, loaded from a JSON file that is created with two hashed
 * demo logins when it is absent. Load either writes that demo file through WriteNewFile and reads
 * the same JSON value back, or parses the existing file. Both paths end in ReadAccounts, which
 * fills the account vector. Authenticate then searches that vector by name and checks the password
 * against a stored hash or plain value, falling back to a dummy hash for unknown names.
 */
#include "CSimAccounts.h"

#include "CSimJson.h"
#include "CSimPasswordHash.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace PyrandelSim {

namespace {

struct SDemoAccount
{
    const char* m_szUserName;
    const char* m_szPassword;
    const char* m_szUserId;
};

// The documented demo logins; they only ever reach the disk as hashes.
constexpr SDemoAccount kDemoAccounts[] = {
    {"admin", "admin123", "1"},
    {"operator", "operator123", "2"},
};

} // namespace

Json::Value CSimAccounts::DemoFile()
{
    Json::Value root(Json::objectValue);
    Json::Value& accounts = root["accounts"] = Json::Value(Json::arrayValue);
    for (const auto& demo : kDemoAccounts) {
        Json::Value entry(Json::objectValue);
        entry["userName"] = demo.m_szUserName;
        // Only the hash from CSimPasswordHash::Make is stored in the entry.
        entry["passwordHash"] = CSimPasswordHash::Make(demo.m_szPassword);
        entry["userId"] = demo.m_szUserId;
        accounts.append(entry);
    }
    return root;
}

bool CSimAccounts::WriteNewFile(const std::string& strPath, const std::string& strText, std::string& strError)
{
    std::error_code ec;
    const auto parent = std::filesystem::path(strPath).parent_path();
    // Errors from create_directories are only collected in ec; a parent that is still missing then
    // shows up as the open failure below.
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    // O_EXCL: never replace a file someone else put there meanwhile.
    const int nFd = ::open(strPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (nFd < 0) {
        strError = "cannot create " + strPath + ": " + std::strerror(errno);
        return false;
    }
    size_t nDone = 0;
    // write may send fewer bytes than asked, so the loop resumes at nDone until the whole text is
    // out; a return of 0 counts as failure.
    while (nDone < strText.size()) {
        const ssize_t n = ::write(nFd, strText.data() + nDone, strText.size() - nDone);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            strError = "cannot write " + strPath + ": " + std::strerror(errno);
            ::close(nFd);
            return false;
        }
        nDone += static_cast<size_t>(n);
    }
    ::close(nFd);
    return true;
}

bool CSimAccounts::Load(const std::string& strPath, std::string& strError)
{
    // Clearing first makes a second Load replace the accounts instead of adding to them.
    m_vecAccounts.clear();
    // Unknown names are checked against this, so they cost as much as known ones.
    m_strDummyHash = CSimPasswordHash::Make("not a password");

    std::error_code ec;
    // exists with an error code returns false when the check itself fails; WriteNewFile then
    // refuses with O_EXCL if a file is in fact there.
    if (!std::filesystem::exists(strPath, ec)) {
        const Json::Value root = DemoFile();
        if (!WriteNewFile(strPath, CSimJson::Pretty(root), strError))
            return false;
        std::cerr << "platform-sim: wrote demo accounts to " << strPath << std::endl;
        // The accounts come from the in-memory root just written, not from rereading the file.
        return ReadAccounts(root, strPath, strError);
    }

    std::ifstream file(strPath, std::ios::binary);
    if (!file) {
        strError = "cannot read " + strPath + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    Json::Value root;
    std::string strParseError;
    if (!CSimJson::Parse(text.str(), root, strParseError)) {
        strError = strPath + " is not valid JSON: " + strParseError;
        return false;
    }
    return ReadAccounts(root, strPath, strError);
}

bool CSimAccounts::ReadAccounts(const Json::Value& root, const std::string& strPath, std::string& strError)
{
    if (!root.isObject() || !root["accounts"].isArray()) {
        strError = strPath + " holds no \"accounts\" array";
        return false;
    }
    bool bPlain = false;
    const Json::Value& accounts = root["accounts"];
    for (Json::ArrayIndex i = 0; i < accounts.size(); ++i) {
        const Json::Value& entry = accounts[i];
        const bool bHash = entry.isObject() && entry["passwordHash"].isString();
        const bool bPassword = entry.isObject() && entry["password"].isString();
        // An entry needs to be an object with a non-empty userName and at least one of
        // passwordHash or password; when both are present, the hash wins below.
        if (!entry.isObject() || !entry["userName"].isString() || entry["userName"].asString().empty()
            || (!bHash && !bPassword)) {
            std::cerr << "platform-sim: " << strPath << ": account " << i
                      << " skipped (needs userName and passwordHash or password)" << std::endl;
            continue;
        }
        SAccount account;
        account.m_strUserName = entry["userName"].asString();
        const Json::Value& userId = entry["userId"];
        // A text userId is kept, an integer one is written in decimal, and anything else becomes
        // the 1-based position, so a third entry without userId gets "3".
        account.m_strUserId = userId.isString()     ? userId.asString()
                              : userId.isIntegral() ? std::to_string(userId.asLargestInt())
                                                    : std::to_string(i + 1);
        if (bHash)
            account.m_strPasswordHash = entry["passwordHash"].asString();
        else
            account.m_strPlainPassword = entry["password"].asString();
        bPlain = bPlain || !bHash;
        m_vecAccounts.push_back(account);
    }
    if (bPlain)
        std::cerr << "platform-sim: " << strPath << " holds passwords in the clear" << std::endl;
    if (m_vecAccounts.empty())
        std::cerr << "platform-sim: " << strPath << " holds no usable account; every login will fail" << std::endl;
    // An empty list still counts as a successful load.
    return true;
}

bool CSimAccounts::PasswordMatches(const SAccount& account, const std::string& strPassword)
{
    // A non-empty hash decides; otherwise the plain password is compared through SecretsEqual.
    if (!account.m_strPasswordHash.empty())
        return CSimPasswordHash::Verify(strPassword, account.m_strPasswordHash);
    return CSimPasswordHash::SecretsEqual(strPassword, account.m_strPlainPassword);
}

std::optional<CSimAccounts::SAccount> CSimAccounts::Authenticate(const std::string& strUserName,
                                                                 const std::string& strPassword) const
{
    for (const auto& account : m_vecAccounts) {
        // The first entry with the name decides the answer, so a later entry with the same name is
        // never tried.
        if (account.m_strUserName == strUserName) {
            if (PasswordMatches(account, strPassword))
                return account;
            return std::nullopt;
        }
    }
    // The result is ignored; the call only spends the same hashing time as a real check.
    CSimPasswordHash::Verify(strPassword, m_strDummyHash);
    return std::nullopt;
}

} // namespace PyrandelSim
