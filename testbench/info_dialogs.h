// The two information dialogs of the test bench: a plug-in's GetFileInfo
// record (dialog 204) and its GetPictureInfo record (dialog 205), field by
// field. Both hold pointers to the caller's records, valid while they run.
//
//   CFileInfoDlg(&record, asked, plugin).DoModal();
//   CPictInfoDlg(&info, name, plugin).DoModal();
//
// plugin: the file name of the plug-in that gave the record.
#pragma once

#include "dialog_impl.h"
#include "resource.h"
#include "susie_plugin.h"

class CFileInfoDlg : public tk::CDialogImpl<CFileInfoDlg> {
public:
    enum { IDD = IDD_FILE_INFO };
    // asked: the name GetFileInfo was given, and why when it was not the
    // file name alone.
    CFileInfoDlg(const susie::FileEntryRecord* record, const char* asked, const char* plugin)
        : m_record(record), m_asked(asked), m_plugin(plugin) {}
    static tk::MessageMap<CFileInfoDlg> GetMessageMap();

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, bool&);
    void OnClose(WORD, WORD id, HWND);

    const susie::FileEntryRecord* m_record;
    const char* m_asked;
    const char* m_plugin;
};

class CPictInfoDlg : public tk::CDialogImpl<CPictInfoDlg> {
public:
    enum { IDD = IDD_PICTURE_INFO };
    CPictInfoDlg(const susie::PictureInfoRecord* record, const char* name, const char* plugin)
        : m_record(record), m_name(name), m_plugin(plugin) {}
    static tk::MessageMap<CPictInfoDlg> GetMessageMap();

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, bool&);
    void OnShowText(WORD, WORD, HWND);
    void OnClose(WORD, WORD id, HWND);

    const susie::PictureInfoRecord* m_record;
    const char* m_name;
    const char* m_plugin;
};
