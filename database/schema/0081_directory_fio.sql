-- FIO from the trimmed name parts: names are stored as typed, blanks included.
DROP VIEW &schema.V_EMPLOYE;
CREATE VIEW &schema.V_EMPLOYE AS
    SELECT E.ID,
           TRIM(TRIM(COALESCE(E.LNAME, ''))
                || CASE WHEN TRIM(COALESCE(E.NAME, '')) = '' THEN '' ELSE ' ' || SUBSTR(TRIM(E.NAME), 1, 1) || '.' END
                || CASE WHEN TRIM(COALESCE(E.SNAME, '')) = '' THEN '' ELSE SUBSTR(TRIM(E.SNAME), 1, 1) || '.' END) AS FIO,
           E.LNAME, E.NAME, E.SNAME, E.NAME AS ENAME, E.IN_WORK,
           J.NAME AS JOBTITLE, E.ID_JOBTITLE
    FROM T_EMPLOYE E LEFT JOIN T_JOBTITLE J ON J.ID = E.ID_JOBTITLE;
