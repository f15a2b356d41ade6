-- What the template body editor shows besides plain parameters: a template's array and
-- table parameters per section, every row it shows, and the parameters whose value in
-- the template differs from the version's default (the changed-parameters view).

-- The top parameters of a template's version of every kind; the arrays (A) and tables
-- (T) among them are the array and table rows of a section.
CREATE VIEW V_TEMPLTOPPARAM AS
  SELECT t.TEMPLATECONFIGID, p.PARAMID, p.PARAMKIND, p.PARAMNAME, p.PARAMDESC, p.MODULEID, p.SECTIONID, p.PARAMORDER,
         p.CONFIGID AS PARAMID_CONFIG, ti.TYPEID AS PARAMTYPEID, t.APPLICATIONVERSIONID
    FROM TEMPLATECONFIG t
    JOIN PARAM_VER pv ON pv.APPLICATIONVERSIONID = t.APPLICATIONVERSIONID
    JOIN PARAM p ON p.PARAMID = pv.PARAMID
    JOIN TYPEIF ti ON ti.TYPEIFID = pv.TYPEIFID
   WHERE p.PARENTID IS NULL;

CREATE VIEW V_TEMPLSECARRAY AS
  SELECT * FROM V_TEMPLTOPPARAM WHERE PARAMKIND = 'A';

CREATE VIEW V_TEMPLSECTABLE AS
  SELECT * FROM V_TEMPLTOPPARAM WHERE PARAMKIND = 'T';

-- Every parameter row a template shows, with the section it is shown in.
CREATE VIEW V_TEMPLSHOWNPARAM AS
  SELECT TEMPLATECONFIGID, PARAMID, MODULEID, SECTIONID FROM V_TEMPLSECPARAMS
  UNION ALL
  SELECT TEMPLATECONFIGID, PARAMID, MODULEID, SECTIONID FROM V_TEMPLSECARRAY
  UNION ALL
  SELECT TEMPLATECONFIGID, PARAMID, MODULEID, SECTIONID FROM V_TEMPLSECTABLE;

-- A plain parameter is changed when its value differs from the default (null equals
-- null); an array when one of its cells differs from its element's default; a table
-- when one of its cells' values differs from that cell's default.
CREATE VIEW V_TEMPLCHANGEDPARAM AS
  SELECT s.TEMPLATECONFIGID, s.PARAMID, s.MODULEID, s.SECTIONID
    FROM V_TEMPLSECPARAMS s
   WHERE CASE WHEN s.PARAMVALUE = s.DEFAULTVALUE THEN 0
              WHEN s.PARAMVALUE IS NULL AND s.DEFAULTVALUE IS NULL THEN 0
              ELSE 1 END = 1
  UNION ALL
  SELECT a.TEMPLATECONFIGID, a.PARAMID, a.MODULEID, a.SECTIONID
    FROM V_TEMPLSECARRAY a
   WHERE EXISTS (SELECT 1 FROM TEMPLATEARRAYROW r
                   JOIN PARAM_VER pv ON pv.PARAMID = r.PARAMID AND pv.APPLICATIONVERSIONID = a.APPLICATIONVERSIONID
                   JOIN TYPEIF ti ON ti.TYPEIFID = pv.TYPEIFID
                  WHERE r.TEMPLATECONFIGID = a.TEMPLATECONFIGID AND r.ARRAYPARAMID = a.PARAMID
                    AND CASE WHEN r.CELLVALUE = ti.DEFVAL THEN 0
                             WHEN r.CELLVALUE IS NULL AND ti.DEFVAL IS NULL THEN 0
                             ELSE 1 END = 1)
  UNION ALL
  SELECT tb.TEMPLATECONFIGID, tb.PARAMID, tb.MODULEID, tb.SECTIONID
    FROM V_TEMPLSECTABLE tb
   WHERE EXISTS (SELECT 1 FROM TABLECELL tc
                   JOIN PARAM_VER tpv ON tpv.PARAMID = tc.PARENTID AND tpv.TYPEIFID = tc.TYPEIFID
                                     AND tpv.APPLICATIONVERSIONID = tb.APPLICATIONVERSIONID
                   JOIN TEMPLATEPARAM tp ON tp.TEMPLATECONFIGID = tb.TEMPLATECONFIGID AND tp.PARAMID = tc.CHILDID
                   JOIN PARAM_VER cpv ON cpv.PARAMID = tc.CHILDID AND cpv.APPLICATIONVERSIONID = tb.APPLICATIONVERSIONID
                   JOIN TYPEIF ti ON ti.TYPEIFID = cpv.TYPEIFID
                  WHERE tc.PARENTID = tb.PARAMID
                    AND CASE WHEN tp.PARAMVALUE = ti.DEFVAL THEN 0
                             WHEN tp.PARAMVALUE IS NULL AND ti.DEFVAL IS NULL THEN 0
                             ELSE 1 END = 1);
