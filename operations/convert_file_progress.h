// "画像に変換(&C)" of the list page as a progress operation: the selected
// pictures of the open archive, or the selected picture files of a folder
// listing, written as the output type.
//
//   CPropList::CConvertFileProgress operation(&page);
//   if (operation.HasWork()) operation.Execute();
#pragma once

#include "progress_operation.h"
#include "prop_list.h"
#include "selected_rows.h"

class CPropList::CConvertFileProgress : public CProgressOperation {
public:
    // User-interface thread: takes the selection as it stands.
    explicit CConvertFileProgress(CPropList* owner);

    bool HasWork() const { return !m_rows.Empty(); }

protected:
    void Run() override;

    CPropList* m_owner;

private:
    operations::SelectedRows m_rows;
};
