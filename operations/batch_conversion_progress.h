// The batch conversions of the main window's "一括変換(&C)" menu as progress
// operations: "アーカイブ(&F)" on one archive file, "フォルダ(&D)" on a
// folder tree. Built by the command handler with the list page and the
// chosen path, which outlive the run.
//
//   CConvertDirectoryProgress(&listPage, folder).Execute();
#pragma once

#include <string>

#include "progress_operation.h"
#include "prop_list.h"

class CConvertArchiveProgress : public CProgressOperation {
public:
    CConvertArchiveProgress(CPropList* owner, const std::string& path) : m_owner(owner), m_path(path) {}

protected:
    void Run() override;

    CPropList* m_owner;
    const std::string& m_path;
};

class CConvertDirectoryProgress : public CProgressOperation {
public:
    CConvertDirectoryProgress(CPropList* owner, const std::string& path) : m_owner(owner), m_path(path) {}

protected:
    void Run() override;

    CPropList* m_owner;
    const std::string& m_path;
};
