#include "KivComDBForm.h"

#include "uFormJobTitleSel.h"

#include "uTranslationModule.h"

#include <memory>

extern "C" {

Q_DECL_EXPORT bool GetListJobTitle(db::Session *Session, const QString &Schema, TDBItemList *List, bool MultiSelect)
{
    // The library has its own copy of the framework, hence its own translation module.
    // It lives for this call only: it keeps the session, which is the caller's to close.
    struct ReleaseTranslation
    {
        bool own = !TranslationModuleExists();
        ~ReleaseTranslation()
        {
            if (own)
                ReleaseTranslationModule();
        }
    } release;
    CreateComLanguages(Schema, Session);
    std::unique_ptr<TFormJobTitleSel> picker(CreateForm<TFormJobTitleSel>(nullptr, MultiSelect, Schema, Session));
    return picker->GetList(List);
}

} // extern "C"
