#pragma once

#include "uResourceTable.h"

#include <QtCore/QString>

// General user texts of the host, the framework and every service, in Russian.
// Callers translate a copy with TranslateAplText just before showing it.

extern QString rstrShemeDB;
extern QString rstrLocation;
extern QString rstrConfirmation;
extern QString rstrError;
extern QString rstrNotification;
extern QString rstrAll;
extern QString rstrOK;
extern QString rstrSwitchOnAllParameters;
extern QString rstrAccess;
extern QString rstrAplService;
extern QString rstrChoice;
extern QString rstrFile;
extern QString rstrLibrary;
extern QString rstrReason;
extern QString rstrService;
extern QString rstrTitle;
extern QString rstrLarge;
extern QString rstrSmall;
extern QString rstrListOfLibUpload;
extern QString rstrKiv;
extern QString rstrPultron;
extern QString rstr_ShowTypeSattelment;
extern QString rstr_ErrorOFDeleting;
extern QString rstr_NotVacantService;
extern QString rstr_prcUnLoading;
extern QString rstr_msg_ExecutionIsAbort;
extern QString rstr_msg_IniAfterReboot;
extern QString rstr_fmtmsg_FileIsNotFound;
extern QString rstr_fmtmsg_ServiceIsNotFound;
extern QString rstr_fmtmsg_IsNotFileVer;
extern QString rstr_fmtmsg_EmptyDataInField;
extern QString rstr_fmtmsg_ErrorText;
extern QString rstr_fmtmsg_ObjectExsts;
extern QString rstr_fmt_Param;
extern QString rstr_fmt_AplService;
extern QString rstr_fmt_Operation;
extern QString rstr_act_SelectionOfRecords;
extern QString rstr_to_FirstRec;
extern QString rstr_to_PriorRec;
extern QString rstr_to_NextRec;
extern QString rstr_to_LastRec;
extern QString rstr_to_Add;
extern QString rstr_to_Delete;
extern QString rstr_to_Edit;
extern QString rstr_to_Save;
extern QString rstr_to_Cancel;
extern QString rstr_to_RefreshData;
extern QString rstr_to_Apply;
extern QString rstr_to_Close;
extern QString rstr_to_SelectAll;
extern QString rstr_to_Unselect;
extern QString rstr_to_InvertSelect;
extern QString rstr_cnf_DelAllGrpsTO;
extern QString rstr_fmtcnf_DelRecord;
extern QString rstr_abr_Invoice;
extern QString rstr_stt_NotDefined;
extern QString rsWordClose;
extern QString rsBaseForm_SessionisNotDefine;
extern QString rstrdxSBAR_CLOSE;
extern QString rstrdxSBAR_APPLICATIONTITLE;
extern QString rrstr_fmt_ValueSpan;
extern QString rrstr_PeriodFrom;
extern QString rrstr_PeriodTo;

// Report texts whose filled namesakes live in uComRepResources; they start empty.
namespace uComResources {
extern QString rrstrActTrustDeposit;
extern QString rrstrOKPO;

// Every text of this unit by name.
ResourceTable table();
} // namespace uComResources
