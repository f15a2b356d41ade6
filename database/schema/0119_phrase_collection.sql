-- The developers' phrase collection (Ctrl+Shift+F12 on a form of a translator's
-- workstation): the modules (DPR) and their forms (DFM) whose Russian phrases
-- LANG_PACK.SAVE_RUSSIAN_PHRASE keeps in LANG_PHRASE (its ID_DFM is DFM.ID_DFM).
CREATE TABLE DPR (
  ID_DPR  INTEGER NOT NULL PRIMARY KEY,
  NAME    VARCHAR(100) NOT NULL
);

CREATE TABLE DFM (
  ID_DFM       INTEGER NOT NULL PRIMARY KEY,
  FK_DPR       INTEGER NOT NULL REFERENCES DPR (ID_DPR),
  NAME         VARCHAR(100) NOT NULL,
  IS_TRANSLIT  INTEGER DEFAULT 0 NOT NULL
);
