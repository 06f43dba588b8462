#pragma once

#include <json/json.h>

#include <mutex>
#include <string>
#include <vector>

namespace PyrandelSim {

// The platform's saved views: a tree of folders holding views (and further folders), each view the
// division of a window and the channel of each cell. Starts with a small built-in tree over the
// built-in catalog's channels; views saved by clients are added in their folder, after what it holds.
// Names are unique among the views of one folder (compared byte by byte). Thread-safe.
class CSimViewBook
{
public:
    enum AddResult
    {
        Added,
        NameExists,
        UnknownFolder
    };

    struct SCell
    {
        int m_nIndex = 0;
        std::string m_strChannel;
        int m_nStreamType = 1;
    };

    CSimViewBook();

    // {"nodes": [Node...]}, Node {"id","name","kind" 0 folder | 1 view,"children"}.
    Json::Value TreeJson() const;
    // {"id","name","folderId","split","cells"} of a view; false when strId names no view.
    bool FindView(const std::string& strId, Json::Value& view) const;
    // Stores a view; strId receives its new id ("V<n>") when Added.
    AddResult Add(const std::string& strFolderId, const std::string& strName, int nSplit,
                  const std::vector<SCell>& vecCell, std::string& strId);
    // {"views": [view...]} in the order they were stored, for tests and scripts.
    Json::Value ViewsJson() const;

private:
    struct SNode
    {
        std::string m_strId;
        std::string m_strName;
        int m_nKind = 0;
        std::string m_strParentId; // empty at the top level
        int m_nSplit = 0;
        std::vector<SCell> m_vecCell;
    };

    void AddFolder(const std::string& strId, const std::string& strName, const std::string& strParentId);
    void AddBuiltInView(const std::string& strFolderId, const std::string& strName, int nSplit,
                        const std::vector<SCell>& vecCell);
    const SNode* Find(const std::string& strId) const;
    Json::Value ChildrenJson(const std::string& strParentId) const;
    static Json::Value ViewJson(const SNode& node);

    mutable std::mutex m_mutex;
    std::vector<SNode> m_vecNode; // in the order stored; children keep that order under their parent
    int m_nNextView = 1;
};

} // namespace PyrandelSim
